// A drawing target for one paint pass: a Cairo context over the window's
// image surface (or any other surface) with a stack of rectangular clips.
// Coordinates are window client pixels; every clip pushed is intersected
// with the ones below it and popped in reverse order (CRenderClip does both).
#pragma once

#include <cairo.h>

#include <vector>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class CRenderContext {
 public:
  // Does not take ownership of `cr`.
  explicit CRenderContext(cairo_t* cr);
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  cairo_t* Cairo() const { return m_cr; }

  void PushClip(const RECT& rc);
  void PopClip();
  // The current clip box (the intersection of all pushed clips).
  RECT GetClipBox() const;

 private:
  cairo_t* m_cr;
  std::vector<RECT> m_clips;
};

// Scoped clip: pushes in the constructor, pops in the destructor.
class CRenderClip {
 public:
  CRenderClip(CRenderContext& ctx, const RECT& rc) : m_ctx(ctx) { m_ctx.PushClip(rc); }
  ~CRenderClip() { m_ctx.PopClip(); }
  CRenderClip(const CRenderClip&) = delete;
  CRenderClip& operator=(const CRenderClip&) = delete;

 private:
  CRenderContext& m_ctx;
};

}  // namespace zt
