// An image description of a layout or a control: either a bare file name
// or "file='a.png' dest='l,t,r,b' source='l,t,r,b' corner='l,t,r,b'
// mask='#FFFF00FF' fade='128' hole='true' xtiled='true' ytiled='true'".
// dest is relative to the control's top-left corner; source and corner are
// image pixels; the corners are kept unscaled when the image is stretched
// (nine-slice).
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

struct TDrawInfo {
  std::string file;
  RECT dest;
  bool hasDest = false;
  RECT source;
  bool hasSource = false;
  RECT corner;
  DWORD mask = 0;
  int fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
};

// Parses `description` into `info` (fields it does not name are kept, so a
// modifier can be applied over a base description).
void ParseImageDescription(std::string_view description, TDrawInfo& info);

}  // namespace zt
