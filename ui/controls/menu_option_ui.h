// CMenuOptionUI: an option button of a menu bar. Releasing it asks the
// window for its menu ("showmenu"); from then on (process-wide, never
// cleared) merely moving the pointer onto any menu option clicks it, so the
// menus of a menu bar open one after another as the pointer travels along.
#pragma once

#include "ui/toolkit/controls/option_ui.h"

namespace zt {

class CMenuOptionUI : public COptionUI {
 public:
  std::string_view GetClass() const override;  // "MenuOptionUI"
  void* GetInterface(std::string_view name) override;
  void DoEvent(TEventUI& event) override;

  // True once any menu option has been released in this process.
  static bool IsMenuShown();
};

}  // namespace zt
