/*
 * Maps a layout tag to a newly allocated control; no reference is kept here, so the caller takes
 * charge of it. A tag without a line of its own ends at the null result.
 */
#include "ui/controls/program_controls.h"

#include "ui/controls/disk_list_ui.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/controls/menu_option_ui.h"
#include "ui/controls/operation_list_ui.h"
#include "ui/controls/slider_ex_ui.h"

namespace zt {

CControlUI* CreateProgramControl(std::string_view tag) {
  if (tag == "DiskList") return new CDiskListUI;
  if (tag == "OperationList") return new COperationListUI;
  if (tag == "HorizontalLayoutOption") return new CHorizontalLayoutOptionUI;
  if (tag == "SliderEx") return new CSliderExUI;
  if (tag == "MenuOption") return new CMenuOptionUI;
  return nullptr;
}

}  // namespace zt
