#include "ui/toolkit/builder/control_registry.h"

#include <string_view>

#include "ui/toolkit/controls/button_ui.h"
#include "ui/toolkit/controls/edit_ui.h"
#include "ui/toolkit/controls/option_ui.h"
#include "ui/toolkit/controls/text_ui.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/horizontal_layout_ui.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/core/vertical_layout_ui.h"
// --- Headers of the list, progress, slider, combo and tab controls ---------
// (the window-base side of the toolkit adds its includes here)
#include "ui/toolkit/controls/combo_ui.h"
#include "ui/toolkit/controls/list_container_element_ui.h"
#include "ui/toolkit/controls/list_header_ui.h"
#include "ui/toolkit/controls/list_label_element_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/controls/slider_ui.h"
#include "ui/toolkit/core/tab_layout_ui.h"

namespace zt {

namespace {

template <typename T>
CControlUI* Make() {
  return new T;
}

struct Entry {
  std::string_view tag;
  CControlUI* (*create)();
};

constexpr Entry kControls[] = {
    {"Control", &Make<CControlUI>},
    {"Container", &Make<CContainerUI>},
    {"VerticalLayout", &Make<CVerticalLayoutUI>},
    {"HorizontalLayout", &Make<CHorizontalLayoutUI>},
    {"Label", &Make<CLabelUI>},
    {"Text", &Make<CTextUI>},
    {"Button", &Make<CButtonUI>},
    {"Option", &Make<COptionUI>},
    {"Edit", &Make<CEditUI>},
    // --- Tags of the list, progress, slider, combo and tab controls -------
    // (the window-base side of the toolkit adds its entries here, e.g.
    //  {"List", &Make<CListUI>},)
    {"List", &Make<CListUI>},
    {"ListHeader", &Make<CListHeaderUI>},
    {"ListHeaderItem", &Make<CListHeaderItemUI>},
    {"ListLabelElement", &Make<CListLabelElementUI>},
    {"ListTextElement", &Make<CListTextElementUI>},
    {"ListContainerElement", &Make<CListContainerElementUI>},
    {"Progress", &Make<CProgressUI>},
    {"Slider", &Make<CSliderUI>},
    {"Combo", &Make<CComboUI>},
    {"TabLayout", &Make<CTabLayoutUI>},
};

}  // namespace

CControlUI* CreateBuiltinControl(std::string_view tag) {
  for (const Entry& e : kControls)
    if (e.tag == tag) return e.create();
  return nullptr;
}

}  // namespace zt
