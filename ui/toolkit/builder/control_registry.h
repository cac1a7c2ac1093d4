// The table from layout tag names ("Button", "VerticalLayout", "List", ...)
// to the toolkit's control classes, used by CDialogBuilder. Tags are
// matched exactly; a tag not in the table is left to the builder's callback.
#pragma once

#include <string_view>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

// A new control for `tag`, or null when the toolkit has no such control.
CControlUI* CreateBuiltinControl(std::string_view tag);

}  // namespace zt
