/*
 * Turns an image description into the fields of a TDrawInfo. Only fields named in the text are
 * written, so calls can be stacked: a second one overrides the first field by field.
 */
#include "ui/toolkit/gfx/image_description.h"

#include <algorithm>

#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

void ParseImageDescription(std::string_view description, TDrawInfo& info) {
  while (!description.empty() && description.front() == ' ') description.remove_prefix(1);
  if (description.empty()) return;
  // Without any '=' the whole rest is the file name, trailing spaces included, and the other
  // fields stay as they were.
  if (description.find('=') == std::string_view::npos) {
    info.file = std::string(description);
    return;
  }
  ForEachAttributeInList(description, [&](std::string_view name, std::string_view value) {
    if (name == "file" || name == "res") {
      info.file = std::string(value);
    } else if (name == "dest") {
      info.dest = ParseRect(value);
      info.hasDest = true;
    } else if (name == "source") {
      info.source = ParseRect(value);
      info.hasSource = true;
    } else if (name == "corner") {
      info.corner = ParseRect(value);
    } else if (name == "mask") {
      info.mask = ParseColor(value);
    } else if (name == "fade") {
      // fade='300' becomes 255, so an alpha of fade / 255 stays within 0 to 1.
      info.fade = std::clamp(ParseInt(value), 0, 255);
    } else if (name == "hole") {
      info.hole = ParseBool(value);
    } else if (name == "xtiled") {
      info.xtiled = ParseBool(value);
    } else if (name == "ytiled") {
      info.ytiled = ParseBool(value);
    }
  });
}

}  // namespace zt
