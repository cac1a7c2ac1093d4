// Synthesised mouse input (mouse_event): a press and release at the
// pointer reach the program's window under it, topmost first, as if the
// user had clicked there; and nothing happens where no window of ours is.
#include <gtest/gtest.h>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;
using Events = std::vector<std::string>;

constexpr const char* kLayout =
    "<Window size='200,100'><VerticalLayout><Button name='btn' height='50'/>"
    "<Control/></VerticalLayout></Window>";

void PressAndReleaseAtThePointer() {
  POINT pt;
  GetCursorPos(&pt);
  // As a control does it: the point is passed, but without a move flag.
  mouse_event(MOUSEEVENTF_LEFTDOWN, static_cast<DWORD>(pt.x), static_cast<DWORD>(pt.y), 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, static_cast<DWORD>(pt.x), static_cast<DWORD>(pt.y), 0, 0);
  headless::PumpUntilIdle();
}

TEST(SyntheticMouseTest, APressAndReleaseClickWhereThePointerIs) {
  TestWindow back(kLayout);
  ASSERT_NE(back.Create(nullptr, "back", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  TestWindow front(kLayout);
  ASSERT_NE(front.Create(nullptr, "front", WS_POPUP | WS_VISIBLE, 0, 100, 0, 200, 100), nullptr);
  headless::PumpUntilIdle();
  back.TakeEvents();
  front.TakeEvents();

  // Over the button of the window at the back, where the front one does
  // not reach.
  headless::MouseMove(back.GetHWND(), 50, 25);
  PressAndReleaseAtThePointer();
  EXPECT_EQ(back.TakeEvents(), (Events{"click:btn"}));
  EXPECT_EQ(front.TakeEvents(), Events{});
  EXPECT_EQ(GetFocusWindow(), back.GetHWND());

  // Where both windows lie the one shown or activated last is on top.
  headless::MouseMove(back.GetHWND(), 150, 25);
  SetFocusWindow(front.GetHWND());
  PressAndReleaseAtThePointer();
  EXPECT_EQ(front.TakeEvents(), (Events{"click:btn"}));
  EXPECT_EQ(back.TakeEvents(), Events{});

  // A relative move first, then a click: on the front window's button.
  mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 100, 0, 0, 0);
  headless::PumpUntilIdle();
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt, (POINT{250, 25}));
  EXPECT_EQ(front.TakeEvents(), (Events{"click:btn"}));

  // Off every window: nothing.
  mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 500, 500, 0, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(front.TakeEvents(), Events{});
  EXPECT_EQ(back.TakeEvents(), Events{});
  DestroyWindow(front.GetHWND());
  DestroyWindow(back.GetHWND());
}

TEST(SyntheticMouseTest, APopupIsAboveTheWindowsItCovers) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  TestWindow popup(kLayout);
  ASSERT_NE(
      popup.Create(owner.GetHWND(), "pop", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 200, 100),
      nullptr);
  headless::PumpUntilIdle();
  owner.TakeEvents();
  popup.TakeEvents();
  // The owner was activated after the pop-up opened: still the pop-up is on top.
  SetFocusWindow(owner.GetHWND());
  POINT pt{50, 25};
  EXPECT_EQ(WindowFromPoint(pt), popup.GetHWND());
  headless::MouseMove(owner.GetHWND(), 50, 25);
  PressAndReleaseAtThePointer();
  EXPECT_EQ(popup.TakeEvents(), (Events{"click:btn"}));
  EXPECT_EQ(owner.TakeEvents(), Events{});
  EXPECT_EQ(WindowFromPoint(POINT{500, 500}), nullptr);
  // A dialog whose caption style is taken off after creation is no pop-up:
  // activated last, it is on top.
  TestWindow dialog(kLayout);
  ASSERT_NE(dialog.Create(owner.GetHWND(), "dlg", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                          WS_EX_TOOLWINDOW, 0, 0, 200, 100),
            nullptr);
  SetWindowStyle(dialog.GetHWND(), GetWindowStyle(dialog.GetHWND()) & ~WS_CAPTION);
  DestroyWindow(popup.GetHWND());
  SetFocusWindow(dialog.GetHWND());
  SetFocusWindow(owner.GetHWND());
  EXPECT_EQ(WindowFromPoint(pt), owner.GetHWND());
  DestroyWindow(owner.GetHWND());
}

}  // namespace
}  // namespace zt
