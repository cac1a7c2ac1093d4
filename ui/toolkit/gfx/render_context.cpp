/*
 * Keeps a stack of clip boxes in step with Cairo's saved states: one cairo_save for each push, one
 * cairo_restore for each pop that finds a box.
 */
#include "ui/toolkit/gfx/render_context.h"

#include <climits>

namespace zt {

CRenderContext::CRenderContext(cairo_t* cr) : m_cr(cr) {}

void CRenderContext::PushClip(const RECT& rc) {
  RECT clip = rc;
  if (!m_clips.empty()) IntersectRect(&clip, m_clips.back(), rc);
  m_clips.push_back(clip);
  cairo_save(m_cr);
  cairo_rectangle(m_cr, clip.left, clip.top, clip.Width() > 0 ? clip.Width() : 0,
                  clip.Height() > 0 ? clip.Height() : 0);
  cairo_clip(m_cr);
}

void CRenderContext::PopClip() {
  if (m_clips.empty()) return;
  m_clips.pop_back();
  cairo_restore(m_cr);
}

RECT CRenderContext::GetClipBox() const {
  // Halved limits keep the box's width in range: 1073741823 + 1073741824 is exactly INT_MAX.
  if (m_clips.empty()) return RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  return m_clips.back();
}

}  // namespace zt
