// The program's own controls by layout tag, for the CreateControl callback
// of the windows' dialog builder: "DiskList", "OperationList",
// "HorizontalLayoutOption", "SliderEx" and "MenuOption". Tags are matched
// exactly; any other tag gives null (the toolkit's own controls).
#pragma once

#include <string_view>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

CControlUI* CreateProgramControl(std::string_view tag);

}  // namespace zt
