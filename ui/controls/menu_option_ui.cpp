#include "ui/controls/menu_option_ui.h"

#include "ui/controls/pointer_click.h"
#include "ui/toolkit/paint_manager_ui.h"

namespace zt {

namespace {

bool menuShown = false;

}  // namespace

std::string_view CMenuOptionUI::GetClass() const { return "MenuOptionUI"; }

void* CMenuOptionUI::GetInterface(std::string_view name) {
  if (name == "MenuOption") return this;
  return COptionUI::GetInterface(name);
}

bool CMenuOptionUI::IsMenuShown() { return menuShown; }

void CMenuOptionUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONUP) {
    menuShown = true;
    if (m_pManager != nullptr) m_pManager->SendNotify(this, "showmenu");
    CButtonUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_MOUSEENTER && menuShown) {
    SynthesizeClickAtPointer(m_pManager);
    return;
  }
  CButtonUI::DoEvent(event);
}

}  // namespace zt
