// Shaped text for painting: Pango layouts by font, text and wrap width,
// built once and reused across paints (shaping is the costly part of text
// drawing). The cache forgets everything when it grows past its limit.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "ui/toolkit/gfx/font_table.h"

namespace zt {

struct TextLayoutKey {
  std::string font;  // TFontInfo::cacheKey
  bool bold, italic, underline, strike;
  int wrapWidth;  // -1: one line
  bool ellipsize;
  std::string text;
  bool operator<(const TextLayoutKey& o) const;
};

// The PangoContext every layout is made in.
PangoContext* SharedPangoContext();

// A layout for the text in the given font and styles; owned by the cache
// and valid until the next call.
PangoLayout* GetTextLayout(const TFontInfo* font, const TextLayoutKey& key);

// Width and height in pixels of a layout's logical extents.
void LayoutPixelSize(PangoLayout* layout, int* width, int* height);

}  // namespace zt
