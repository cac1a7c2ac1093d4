/*
 * Draws colours, lines, text and images for controls with Cairo and Pango. Plain text becomes one
 * Pango layout; marked-up text is first measured piece by piece into lines and then drawn line by
 * line. An image description is parsed, its file fetched through PaintResources, and the picture
 * drawn as up to nine cells by DrawImagePart. With DT_CALCRECT the text methods return before they
 * touch the context, which MeasureText relies on.
 */
#include "ui/toolkit/gfx/render_engine.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "ui/toolkit/gfx/image_description.h"
#include "ui/toolkit/gfx/paint_resources.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/gfx/text_layout_cache.h"
#include "ui/toolkit/gfx/text_markup.h"

namespace zt {

namespace {

// Splits an ARGB value into Cairo's 0 to 1 channels. The colour stays unpremultiplied, as Cairo
// multiplies by alpha itself: 0x80FF0000 gives red 1.0 and alpha 0.50.
void SetColor(cairo_t* cr, DWORD color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                        (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
}

// Where a block of text `width` wide (`height` high) starts in `rc` by the
// DT_ alignment bits of `style`: left and top unless told otherwise.
int AlignedLeft(const RECT& rc, UINT style, int width) {
  // Centring wins if both bits are set. In a box 100 wide, text 60 wide starts 20 in; text 140
  // wide starts at -20 and is cut equally on both sides by the caller's clip.
  if (style & DT_CENTER) return rc.left + (rc.Width() - width) / 2;
  if (style & DT_RIGHT) return rc.right - width;
  return rc.left;
}

int AlignedTop(const RECT& rc, UINT style, int height) {
  if (style & DT_VCENTER) return rc.top + (rc.Height() - height) / 2;
  if (style & DT_BOTTOM) return rc.bottom - height;
  return rc.top;
}

// Saves the drawing state and clips to `rc` (an inverted one clips all).
void SaveAndClip(cairo_t* cr, const RECT& rc) {
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height()));
  cairo_clip(cr);
}

// Falls back to the built-in font when there is no resource set, so callers use the result without
// a null check.
const TFontInfo* FontOf(PaintResources* resources, int font) {
  const TFontInfo* f = resources ? resources->GetFont(font) : nullptr;
  return f ? f : FontTable::Builtin();
}

// Draws the part `src` of an image stretched (or tiled) onto `dst`.
void DrawImagePart(cairo_t* cr, const TImageInfo* image, const RECT& dst, const RECT& src,
                   double alpha, bool xtiled, bool ytiled) {
  if (dst.IsEmpty() || src.IsEmpty()) return;
  // A sub-surface limits the pattern to src, so repeating tiles this part alone and not the whole
  // image.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(image->surface, src.left, src.top,
                                                             src.Width(), src.Height());
  SaveAndClip(cr, dst);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_matrix_t m;
  double sx = (xtiled ? 1.0 : static_cast<double>(src.Width()) / dst.Width());
  double sy = (ytiled ? 1.0 : static_cast<double>(src.Height()) / dst.Height());
  cairo_matrix_init_scale(&m, sx, sy);
  // A pattern matrix maps target coordinates back to image ones: first subtract the corner of dst,
  // then scale. With a source 50 wide on a target 100 wide, sx is 0.5, and the pixel 40 right of
  // dst.left reads column 20.
  cairo_matrix_translate(&m, -dst.left, -dst.top);
  cairo_pattern_set_matrix(pattern, &m);
  bool identity = sx == 1.0 && sy == 1.0;
  cairo_pattern_set_extend(pattern, (xtiled || ytiled) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  // Unscaled pixels are copied exactly; smoothing is needed only when an axis is stretched.
  cairo_pattern_set_filter(pattern, identity ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  if (alpha >= 1.0)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

// One placed piece of marked-up text.
struct Piece {
  // Points into the ParsedMarkup's items, so that object must outlive the pieces.
  const MarkupItem* item;
  const TFontInfo* font;
  PangoLayout* layout = nullptr;
  const TImageInfo* image = nullptr;
  // Offset from the start of the line; the line's own alignment is added when it is drawn.
  int x = 0;
  int width = 0;
  int height = 0;
};

struct Line {
  std::vector<Piece> pieces;
  int width = 0;
  int height = 0;
};

}  // namespace

void CRenderEngine::DrawColor(CRenderContext& ctx, const RECT& rc, DWORD color) {
  if ((color >> 24) == 0 || rc.IsEmpty()) return;
  cairo_t* cr = ctx.Cairo();
  SetColor(cr, color);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_fill(cr);
}

void CRenderEngine::DrawRect(CRenderContext& ctx, const RECT& rc, int size, DWORD color) {
  if ((color >> 24) == 0 || size <= 0 || rc.IsEmpty()) return;
  cairo_t* cr = ctx.Cairo();
  SetColor(cr, color);
  // Even-odd fill of the outer and inner rectangles keeps the border inside rc.
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  int iw = std::max(0, rc.Width() - 2 * size), ih = std::max(0, rc.Height() - 2 * size);
  // With rc 10 by 10 and size 2 the hole is 6 by 6. At size 5 the borders meet, no inner rectangle
  // is added, and the box is filled solid.
  if (iw > 0 && ih > 0) cairo_rectangle(cr, rc.left + size, rc.top + size, iw, ih);
  cairo_fill(cr);
  cairo_restore(cr);
}

void CRenderEngine::DrawLine(CRenderContext& ctx, POINT from, POINT to, int size, DWORD color) {
  if ((color >> 24) == 0 || size <= 0) return;
  cairo_t* cr = ctx.Cairo();
  SetColor(cr, color);
  cairo_set_line_width(cr, size);
  // A stroke is centred on its path. For size 1 at y = 10 the half pixel makes it cover exactly
  // row 10, where it would otherwise blur over rows 9 and 10.
  double off = (size % 2) ? 0.5 : 0.0;
  cairo_move_to(cr, from.x + off, from.y + off);
  cairo_line_to(cr, to.x + off, to.y + off);
  cairo_stroke(cr);
}

void CRenderEngine::DrawText(CRenderContext& ctx, PaintResources* resources, RECT& rc,
                             std::string_view text, DWORD color, int font, UINT style) {
  const TFontInfo* f = FontOf(resources, font);
  if (text.empty()) {
    // Empty text measures zero wide but still one font size high.
    if (style & DT_CALCRECT) {
      rc.right = rc.left;
      rc.bottom = rc.top + f->size;
    }
    return;
  }
  // DT_SINGLELINE beats DT_WORDBREAK, and text with neither flag is not wrapped.
  bool single = (style & DT_SINGLELINE) || !(style & DT_WORDBREAK);
  TextLayoutKey key{f->cacheKey, false, false, false, false, -1, false, std::string(text)};
  // When measuring wrapped text the width of rc is an input too: it sets the wrap width before rc
  // is overwritten with the result.
  if (!single && rc.Width() > 0) key.wrapWidth = rc.Width();
  // Measuring skips the ellipsis, so that DT_CALCRECT reports the full width the text needs.
  if (single && (style & DT_END_ELLIPSIS) && !(style & DT_CALCRECT) && rc.Width() > 0) {
    key.wrapWidth = rc.Width();
    key.ellipsize = true;
  }
  PangoLayout* layout = GetTextLayout(f, key);
  int tw = 0, th = 0;
  LayoutPixelSize(layout, &tw, &th);
  if (style & DT_CALCRECT) {
    rc.right = rc.left + tw;
    rc.bottom = rc.top + th;
    return;
  }
  const int x = AlignedLeft(rc, style, tw);
  const int y = AlignedTop(rc, style, th);
  cairo_t* cr = ctx.Cairo();
  SaveAndClip(cr, rc);
  SetColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void CRenderEngine::DrawHtmlText(CRenderContext& ctx, PaintResources* resources, RECT& rc,
                                 std::string_view text, DWORD color,
                                 std::vector<TLinkRegion>* links, int font, UINT style,
                                 int hotLink) {
  // Must stay alive to the end of the method, since the pieces collected below point into it.
  ParsedMarkup markup = ParseMarkup(text);
  const TFontInfo* baseFont = FontOf(resources, font);

  // Measure every piece and break into lines at {n}.
  std::vector<Line> lines(1);
  // Each item is appended to the last line at that line's current width. A break opens a new line,
  // so "a{n}{n}b" gives three, the middle one as high as the base font's size.
  for (const MarkupItem& item : markup.items) {
    if (item.kind == MarkupItem::kLineBreak) {
      if (lines.back().height == 0) lines.back().height = baseFont->size;
      lines.emplace_back();
      continue;
    }
    Piece piece{&item, item.style.font >= 0 ? FontOf(resources, item.style.font) : baseFont};
    if (item.kind == MarkupItem::kText) {
      TextLayoutKey key{piece.font->cacheKey,
                        item.style.bold,
                        item.style.italic,
                        item.style.underline,
                        item.style.strike,
                        -1,
                        false,
                        item.text};
      piece.layout = GetTextLayout(piece.font, key);
      LayoutPixelSize(piece.layout, &piece.width, &piece.height);
    } else if (item.kind == MarkupItem::kSpace) {
      piece.width = item.width;
      piece.height = 0;
    } else if (item.kind == MarkupItem::kImage) {
      // An image that fails to load stays as a piece of zero size and is skipped when drawing.
      piece.image = resources ? resources->GetImageEx(item.text) : nullptr;
      if (piece.image != nullptr) {
        // Frames lie side by side in one strip: 64 pixels with 4 frames give 16 each. The max
        // avoids dividing by a frame count of 0.
        piece.width = piece.image->width / std::max(1, item.frames);
        piece.height = piece.image->height;
      }
    }
    Line& line = lines.back();
    piece.x = line.width;
    line.width += piece.width;
    line.height = std::max(line.height, piece.height);
    line.pieces.push_back(piece);
  }
  int totalHeight = 0, maxWidth = 0;
  for (Line& line : lines) {
    // Catches lines holding nothing with a height, such as only spaces or missing images.
    if (line.height == 0) line.height = baseFont->size;
    totalHeight += line.height;
    maxWidth = std::max(maxWidth, line.width);
  }
  // Returns before any link region exists, so a measuring call leaves links untouched.
  if (style & DT_CALCRECT) {
    rc.right = rc.left + maxWidth;
    rc.bottom = rc.top + totalHeight;
    return;
  }

  int y = AlignedTop(rc, style, totalHeight);
  cairo_t* cr = ctx.Cairo();
  SaveAndClip(cr, rc);
  DWORD linkColor = resources ? resources->GetDefaultLinkFontColor() : stock_colors::kLinkText;
  DWORD linkHover =
      resources ? resources->GetDefaultLinkHoverFontColor() : stock_colors::kLinkHoverText;
  // One rectangle per link, grown by each of its pieces; a link that runs over a line break gets a
  // single box around all its parts.
  std::vector<RECT> linkRects(markup.linkTargets.size());
  for (const Line& line : lines) {
    const int x0 = AlignedLeft(rc, style, line.width);
    for (const Piece& piece : line.pieces) {
      const MarkupItem& item = *piece.item;
      int px = x0 + piece.x;
      int py = y + (line.height - piece.height) / 2;
      // Takes the full line height, not the piece's own, so a link reacts over the whole line even
      // when its text is small.
      RECT pieceRect{px, y, px + piece.width, y + line.height};
      if (item.style.link >= 0)
        linkRects[static_cast<size_t>(item.style.link)] =
            UnionRect(linkRects[static_cast<size_t>(item.style.link)], pieceRect);
      if (item.kind == MarkupItem::kText) {
        // A colour of 0 means none was set in the markup. One that was set also beats the link and
        // hover colours.
        DWORD c = item.style.color ? item.style.color : color;
        if (item.style.link >= 0 && !item.style.color)
          c = (item.style.link == hotLink) ? linkHover : linkColor;
        SetColor(cr, c);
        cairo_move_to(cr, px, py);
        pango_cairo_show_layout(cr, piece.layout);
      } else if (item.kind == MarkupItem::kImage && piece.image != nullptr) {
        // With pieces 16 wide, frame 2 covers columns 32 to 48 of the strip.
        RECT src{piece.width * item.frame, 0, piece.width * (item.frame + 1), piece.image->height};
        RECT dst{px, py, px + piece.width, py + piece.height};
        DrawImagePart(cr, piece.image, dst, src, 1.0, false, false);
      }
    }
    y += line.height;
  }
  cairo_restore(cr);
  if (links != nullptr) {
    // Adds a region for every target, even one clipped away, so positions keep matching the link
    // numbers that hotLink is compared with.
    for (size_t i = 0; i < linkRects.size(); ++i) {
      RECT r;
      IntersectRect(&r, linkRects[i], rc);
      links->push_back(TLinkRegion{r, markup.linkTargets[i]});
    }
  }
}

bool CRenderEngine::DrawImageString(CRenderContext& ctx, PaintResources* resources,
                                    const RECT& rcItem, const RECT& rcPaint, std::string_view image,
                                    std::string_view modify) {
  if (image.empty() || resources == nullptr) return false;
  TDrawInfo info;
  ParseImageDescription(image, info);
  // Comes second so that the fields of modify win over those of the base description.
  ParseImageDescription(modify, info);
  if (info.file.empty()) return false;
  const TImageInfo* img = resources->GetImageEx(info.file, info.mask);
  if (img == nullptr) return false;

  RECT dest = rcItem;
  if (info.hasDest) {
    dest = RECT{rcItem.left + info.dest.left, rcItem.top + info.dest.top,
                rcItem.left + info.dest.right, rcItem.top + info.dest.bottom};
    // Only the right and bottom edges are limited. In an item from 100 to 150, a dest of 10 to 80
    // becomes 110 to 150, and the whole source is scaled into those 40 pixels.
    dest.right = std::min(dest.right, rcItem.right);
    dest.bottom = std::min(dest.bottom, rcItem.bottom);
  }
  RECT src{0, 0, img->width, img->height};
  if (info.hasSource) {
    src = info.source;
    src.left = std::clamp(src.left, 0, img->width);
    src.top = std::clamp(src.top, 0, img->height);
    // Using src.left as the lower bound turns an inverted source into an empty one, which is not
    // drawn.
    src.right = std::clamp(src.right, src.left, img->width);
    src.bottom = std::clamp(src.bottom, src.top, img->height);
  }
  RECT clip;
  // Nothing is visible here, but the result is still true because the image did load.
  if (!IntersectRect(&clip, dest, rcPaint)) return true;
  if (dest.IsEmpty() || src.IsEmpty()) return true;

  cairo_t* cr = ctx.Cairo();
  SaveAndClip(cr, clip);
  double alpha = info.fade / 255.0;
  // Corners no larger than the source or the destination can hold.
  RECT c = info.corner;
  // The first corner takes what it asks for and the opposite one gets the rest. With a source 30
  // wide, a target 15 wide and corners of 10 and 10, left stays 10 and right becomes 5.
  c.left = std::clamp(c.left, 0, std::min(src.Width(), dest.Width()));
  c.right = std::clamp(c.right, 0, std::min(src.Width(), dest.Width()) - c.left);
  c.top = std::clamp(c.top, 0, std::min(src.Height(), dest.Height()));
  c.bottom = std::clamp(c.bottom, 0, std::min(src.Height(), dest.Height()) - c.top);
  // The four cuts bound three columns. A source 30 wide with corners of 10 is cut at 0, 10, 20,
  // 30; on a target 100 wide the cuts are 0, 10, 90, 100, so only the middle stretches.
  int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
  int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
  int dx[4] = {dest.left, dest.left + c.left, dest.right - c.right, dest.right};
  int dy[4] = {dest.top, dest.top + c.top, dest.bottom - c.bottom, dest.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      bool center = row == 1 && col == 1;
      // Without corners the centre cell is the whole image, so hole then leaves nothing to draw.
      if (center && info.hole) continue;
      RECT d{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      RECT s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      // Tiling applies to the centre alone; edges are stretched. Cells of zero size are dropped
      // inside DrawImagePart.
      DrawImagePart(cr, img, d, s, alpha, center && info.xtiled, center && info.ytiled);
    }
  }
  cairo_restore(cr);
  return true;
}

SIZE CRenderEngine::MeasureText(PaintResources* resources, std::string_view text, int font,
                                bool html, int maxWidth) {
  // The text methods need a context to be called at all; one pixel is enough, as measuring draws
  // nothing.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  CRenderContext ctx(cr);
  // The box starts at 0,0, so after the call its right and bottom are the measured size.
  RECT rc{0, 0, maxWidth > 0 ? maxWidth : 100000, 100000};
  UINT style = DT_CALCRECT | (maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (html)
    DrawHtmlText(ctx, resources, rc, text, 0, nullptr, font, style);
  else
    DrawText(ctx, resources, rc, text, 0, font, style);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return SIZE{rc.Width(), rc.Height()};
}

}  // namespace zt
