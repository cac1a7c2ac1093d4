/*
 * Keeps a stack of clip rectangles in step with Cairo's saved states, so each PushClip needs its
 * own PopClip, in reverse order.
 */
#include "ui/toolkit/render_context.h"

#include <climits>

namespace zt {

CRenderContext::CRenderContext(cairo_t* cr) : cr_(cr) {}

void CRenderContext::PushClip(const RECT& rc) {
  RECT clip = rc;
  // A nested clip can only shrink: 50 to 200 inside 0 to 100 leaves 50 to 100.
  if (!clips_.empty()) IntersectRect(&clip, clips_.back(), rc);
  clips_.push_back(clip);
  cairo_save(cr_);
  cairo_rectangle(cr_, clip.left, clip.top, clip.Width() > 0 ? clip.Width() : 0,
                  clip.Height() > 0 ? clip.Height() : 0);
  cairo_clip(cr_);
}

void CRenderContext::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  cairo_restore(cr_);
}

RECT CRenderContext::GetClipBox() const {
  if (clips_.empty()) return RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  return clips_.back();
}

}  // namespace zt
