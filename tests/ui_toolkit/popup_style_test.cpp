// Which windows are pop-ups (override-redirect, closed by focus loss): the
// styles menus and drop-downs are created with, and not those of dialogs,
// message boxes or the main window.
#include <gtest/gtest.h>

#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

TEST(PopupStyleTest, MenusAndDropDownsArePopupsDialogsAreNot) {
  struct Case {
    const char* window;
    DWORD style, exStyle;
    bool popup;
  };
  const Case cases[] = {
      {"menu", WS_POPUP, WS_EX_TOOLWINDOW, true},
      {"drop-down", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, true},
      {"message box", 0x96C80000, 0x81, false},
      {"main window", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0x60000, false},
      {"plain pop-up", WS_POPUP | WS_VISIBLE, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPopupWindowStyle(c.style, c.exStyle), c.popup) << c.window;
}

}  // namespace
}  // namespace zt
