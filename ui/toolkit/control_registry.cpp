#include "ui/toolkit/control_registry.h"

#include <string_view>

#include "ui/toolkit/button_ui.h"
#include "ui/toolkit/container_ui.h"
#include "ui/toolkit/edit_ui.h"
#include "ui/toolkit/horizontal_layout_ui.h"
#include "ui/toolkit/label_ui.h"
#include "ui/toolkit/option_ui.h"
#include "ui/toolkit/text_ui.h"
#include "ui/toolkit/vertical_layout_ui.h"
// --- Headers of the list, progress, slider, combo and tab controls ---------
// (the window-base side of the toolkit adds its includes here)
#include "ui/toolkit/combo_ui.h"
#include "ui/toolkit/list_container_element_ui.h"
#include "ui/toolkit/list_header_ui.h"
#include "ui/toolkit/list_label_element_ui.h"
#include "ui/toolkit/list_text_element_ui.h"
#include "ui/toolkit/list_ui.h"
#include "ui/toolkit/progress_ui.h"
#include "ui/toolkit/slider_ui.h"
#include "ui/toolkit/tab_layout_ui.h"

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
