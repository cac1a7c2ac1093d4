// The inline markup of control texts, parsed into a flat list of items:
// runs of text with their style, horizontal gaps ({x N}), inline images
// ({i file n m}: frame m of an image cut into n equal columns) and line
// breaks ({n}, {p}). Tags come in braces or angle brackets; closing tags
// ({/b}, {/c}, ...) end the innermost matching style. Text that merely
// looks like a tag but is not one stays literal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

struct MarkupStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int font = -1;    // index of a layout font; -1: the control's font
  DWORD color = 0;  // 0: the control's text colour
  int link = -1;    // index of the link this text belongs to, -1 for none
};

struct MarkupItem {
  enum Kind { kText, kSpace, kImage, kLineBreak };
  Kind kind = kText;
  std::string text;  // kText: the characters; kImage: the file name
  int width = 0;     // kSpace: pixels
  int frames = 1;    // kImage: columns the image is cut into
  int frame = 0;     // kImage: column shown
  MarkupStyle style;
};

struct ParsedMarkup {
  std::vector<MarkupItem> items;
  std::vector<std::string> linkTargets;  // by link index
};

ParsedMarkup ParseMarkup(std::string_view text);

}  // namespace zt
