// The one routine behind a row (CHorizontalLayoutUI) and a column
// (CVerticalLayoutUI): visible, non-float children are placed one after the
// other along the main axis. A child with a fixed size on that axis keeps it
// (within its min/max); the space left over is shared by the others through
// ShareSpace. Across the axis a child stretches to the inner size unless it
// has a fixed size, and sits at the start of the inner area, moved by its
// padding. Float children are left to the container.
#pragma once

#include <functional>
#include <vector>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

enum class BoxAxis { kHorizontal, kVertical };

// Lays `items` out inside `inner`, shifted back by `scroll`, with
// `childPadding` pixels between neighbours. `placeFloat` is called with the
// index of every visible float child instead. Returns the size the content
// needs (main axis never below zero), for the container's scroll range.
SIZE LayOutBox(BoxAxis axis, const std::vector<CControlUI*>& items, RECT inner, SIZE scroll,
               int childPadding, const std::function<void(int)>& placeFloat);

}  // namespace zt
