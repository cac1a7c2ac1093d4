// The drawing helpers every control paints with: filled and outlined
// rectangles, plain text, text with inline markup (with link hit regions),
// and images named by a description string. They draw through a
// CRenderContext and take fonts and images from a PaintResources (every
// paint manager is one), so a control never touches Cairo or Pango itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/gfx/render_context.h"
#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class PaintResources;

// Text layout flags.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// One link of marked-up text: where it was drawn and its argument
// ("{a target}" gives "target"; a bare "{a}" gives the empty string).
struct TLinkRegion {
  RECT rc;
  std::string target;
};

class CRenderEngine {
 public:
  // Fills rc with an ARGB colour (alpha 0 draws nothing).
  static void DrawColor(CRenderContext& ctx, const RECT& rc, DWORD color);
  // Outlines rc with a border `size` pixels wide, inside the rectangle.
  static void DrawRect(CRenderContext& ctx, const RECT& rc, int size, DWORD color);
  static void DrawLine(CRenderContext& ctx, POINT from, POINT to, int size, DWORD color);

  // Plain text in font `font` (-1: the default font) laid out in rc by the
  // DT_* `style`. With DT_CALCRECT nothing is drawn and rc receives the
  // size the text needs.
  static void DrawText(CRenderContext& ctx, PaintResources* resources, RECT& rc,
                       std::string_view text, DWORD color, int font, UINT style);

  // Text with inline markup ({b} {i} {u} {x N} {f N} {c #RRGGBB} {n} {p}
  // {a target}...{/a} {i file n m} and the same tags in <> brackets).
  // Link regions are appended to `links` when it is not null; `hotLink`
  // (an index into the same order) is drawn in the link hover colour.
  static void DrawHtmlText(CRenderContext& ctx, PaintResources* resources, RECT& rc,
                           std::string_view text, DWORD color, std::vector<TLinkRegion>* links,
                           int font, UINT style, int hotLink = -1);

  // Draws the image description `image` (with `modify` applied on top of it)
  // in rcItem, clipped to rcPaint. Returns false when the image cannot be
  // loaded; an empty description returns false too.
  static bool DrawImageString(CRenderContext& ctx, PaintResources* resources, const RECT& rcItem,
                              const RECT& rcPaint, std::string_view image,
                              std::string_view modify = {});

  // Size that `text` needs in one line (or wrapped at maxWidth when > 0).
  static SIZE MeasureText(PaintResources* resources, std::string_view text, int font, bool html,
                          int maxWidth = 0);
};

}  // namespace zt
