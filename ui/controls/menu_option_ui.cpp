#include "ui/controls/menu_option_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"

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
    if (m_manager != nullptr) m_manager->SendNotify(this, "showmenu");
    CButtonUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_MOUSEENTER && menuShown) {
    // A click where the pointer is; the point rides along, but without a
    // move flag the pointer stays put.
    const DWORD x = static_cast<DWORD>(event.ptMouse.x);
    const DWORD y = static_cast<DWORD>(event.ptMouse.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, x, y, 0, 0);
    return;
  }
  CButtonUI::DoEvent(event);
}

}  // namespace zt
