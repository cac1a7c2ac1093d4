/*
 * Turns a font, style flags, wrap width and text into a shaped Pango layout and keeps it for later
 * paints. GetTextLayout looks the key up in an ordered map and, on a miss, builds the layout in
 * the one shared context. The map holds the reference that pango_layout_new returned, so callers
 * borrow the pointer and must not unref it.
 */
#include "ui/toolkit/gfx/text_layout_cache.h"

#include <map>
#include <tuple>

namespace zt {

bool TextLayoutKey::operator<(const TextLayoutKey& o) const {
  return std::tie(font, bold, italic, underline, strike, wrapWidth, ellipsize, text) <
         std::tie(o.font, o.bold, o.italic, o.underline, o.strike, o.wrapWidth, o.ellipsize,
                  o.text);
}

PangoContext* SharedPangoContext() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    // At 96 dots per inch a point is 96/72 pixels, so a 12 point font comes out 16 pixels high.
    pango_cairo_context_set_resolution(ctx, 96.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    return ctx;
  }();
  return context;
}

namespace {

constexpr size_t kMaxLayouts = 4000;

struct Cache {
  std::map<TextLayoutKey, PangoLayout*> layouts;
  ~Cache() { Clear(); }
  void Clear() {
    for (auto& [k, l] : layouts) g_object_unref(l);
    layouts.clear();
  }
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

// key.font must identify the font: desc and font->underline are read from it on a miss, while a
// hit compares the key alone.
PangoLayout* GetTextLayout(const TFontInfo* font, const TextLayoutKey& key) {
  Cache& cache = TheCache();
  auto it = cache.layouts.find(key);
  if (it != cache.layouts.end()) return it->second;
  // This unrefs every layout handed out before, which is why a pointer lasts only until the next
  // call.
  if (cache.layouts.size() >= kMaxLayouts) cache.Clear();

  PangoLayout* layout = pango_layout_new(SharedPangoContext());
  // Bold and italic are set on a copy, so the font's own description stays as it was.
  PangoFontDescription* desc = pango_font_description_copy(font->desc);
  if (key.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  if (key.italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (key.underline || key.strike || font->underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (key.underline || font->underline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (key.strike) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (key.wrapWidth >= 0) {
    // Pango measures in units of 1/PANGO_SCALE pixel, so the pixel width is scaled up here: 200
    // becomes 204800.
    pango_layout_set_width(layout, key.wrapWidth * PANGO_SCALE);
    if (key.ellipsize) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      pango_layout_set_single_paragraph_mode(layout, TRUE);
    } else {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
  } else {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  pango_layout_set_text(layout, key.text.data(), static_cast<int>(key.text.size()));
  cache.layouts.emplace(key, layout);
  return layout;
}

void LayoutPixelSize(PangoLayout* layout, int* width, int* height) {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  *width = logical.width;
  *height = logical.height;
}

}  // namespace zt
