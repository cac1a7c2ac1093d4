// The events a control receives for injected input, in order: enter and
// leave, focus, press and release (captured outside the control too),
// double clicks, wheel directions, keys and characters for the focused
// control; and window focus moving between an owner and its pop-up.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;
using Events = std::vector<std::string>;

// Records the events it gets (SETCURSOR and moves left out unless asked).
class CRecorderUI : public CControlUI {
 public:
  std::string_view GetClass() const override { return "RecorderUI"; }
  // Turns the event into a short name, adds a detail where the tests need one, and stores it
  // before passing the event to the base class. A type without a case leaves the name null and is
  // not recorded, but still reaches the base class.
  void DoEvent(TEventUI& e) override {
    const char* name = nullptr;
    switch (e.Type) {
      case UIEVENT_MOUSEENTER:
        name = "enter";
        break;
      case UIEVENT_MOUSELEAVE:
        name = "leave";
        break;
      case UIEVENT_BUTTONDOWN:
        name = "down";
        break;
      case UIEVENT_BUTTONUP:
        name = "up";
        break;
      case UIEVENT_DBLCLICK:
        name = "dblclick";
        break;
      case UIEVENT_RBUTTONDOWN:
        name = "rdown";
        break;
      case UIEVENT_SETFOCUS:
        name = "setfocus";
        break;
      case UIEVENT_KILLFOCUS:
        name = "killfocus";
        break;
      case UIEVENT_KEYDOWN:
        name = "key";
        break;
      case UIEVENT_CHAR:
        name = "char";
        break;
      case UIEVENT_CONTEXTMENU:
        name = "contextmenu";
        break;
      case UIEVENT_SCROLLWHEEL:
        // The low word of wParam holds the direction; any value other than SB_LINEUP is recorded
        // as down.
        name = LOWORD(e.wParam) == SB_LINEUP ? "wheelup" : "wheeldown";
        break;
      case UIEVENT_MOUSEMOVE:
        if (recordMoves) name = "move";
        break;
      case UIEVENT_CAPTURELOST:
        name = "capturelost";
        break;
      default:
        break;
    }
    if (name != nullptr) {
      std::string entry = name;
      // The code is added in decimal: VK_DOWN gives "key40" and a typed z gives "char122".
      if (e.Type == UIEVENT_KEYDOWN || e.Type == UIEVENT_CHAR) entry += std::to_string(e.chKey);
      // The x position shows where the mouse was, even outside the control: "up@150" on a control
      // that ends at 100 means the release was captured.
      if (e.Type == UIEVENT_BUTTONUP || e.Type == UIEVENT_MOUSEMOVE)
        entry += '@' + std::to_string(e.ptMouse.x);
      events.push_back(entry);
    }
    // Runs after "down" is stored, so whatever the callback causes is listed behind it. The base
    // class sees the press only once the callback has returned.
    if (e.Type == UIEVENT_BUTTONDOWN && onDown) onDown();
    CControlUI::DoEvent(e);
  }
  Events events;
  std::function<void()> onDown;
  bool recordMoves = false;
};

class RecorderWindow : public TestWindow {
 public:
  // The first recorder is fixed at 100 px and the second takes the other 100, so x = 50 hits a and
  // x = 150 hits b throughout the tests.
  RecorderWindow()
      : TestWindow(
            "<Window size='200,100'><HorizontalLayout>"
            "<Recorder name='a' width='100'/><Recorder name='b'/></HorizontalLayout></Window>") {}
  // Supplies the control for the Recorder tag in the layout; other tags go on to the base class.
  CControlUI* CreateControl(const char* tag) override {
    if (std::string(tag) == "Recorder") return new CRecorderUI;
    return TestWindow::CreateControl(tag);
  }
  // The cast is unchecked, so it suits only names given to Recorder tags. An unknown name stays
  // null, which the fixture's asserts rely on.
  CRecorderUI* Rec(const char* name) { return static_cast<CRecorderUI*>(pm.FindControl(name)); }
};

class EventDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_wnd.Create(nullptr, "rec", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
    m_h = m_wnd.GetHWND();
    headless::PumpUntilIdle();
    m_a = m_wnd.Rec("a");
    m_b = m_wnd.Rec("b");
    ASSERT_NE(m_a, nullptr);
    ASSERT_NE(m_b, nullptr);
  }
  void TearDown() override { DestroyWindow(m_h); }
  // A member, not a heap object: it goes with the fixture, so deleteOnFinal must stay off for it.
  RecorderWindow m_wnd;
  HWND m_h = nullptr;
  CRecorderUI* m_a = nullptr;
  CRecorderUI* m_b = nullptr;
};

// The focus arrives before the press itself. Moving on to b gives a "leave" but no "killfocus",
// because hovering does not move the focus.
TEST_F(EventDispatchTest, ClickGivesEnterFocusDownUp) {
  headless::Click(m_h, 50, 50);
  EXPECT_EQ(m_a->events, (Events{"enter", "setfocus", "down", "up@50"}));
  headless::MouseMove(m_h, 150, 50);
  EXPECT_EQ(m_a->events.back(), "leave");
  EXPECT_EQ(m_b->events, (Events{"enter"}));
}

TEST_F(EventDispatchTest, PressedControlKeepsTheMouseUntilRelease) {
  m_a->recordMoves = true;
  headless::MouseMove(m_h, 50, 50);
  headless::LeftDown(m_h, 50, 50);
  headless::MouseMove(m_h, 150, 50);  // over b, but a holds the capture
  headless::LeftUp(m_h, 150, 50);
  // "leave" follows the pointer, not the capture: a is told that the pointer left, yet still gets
  // the move and the release at 150. No release reaches b.
  EXPECT_EQ(m_a->events,
            (Events{"enter", "move@50", "setfocus", "down", "leave", "move@150", "up@150"}));
  EXPECT_EQ(m_b->events, (Events{"enter"}));
}

TEST_F(EventDispatchTest, DoubleClickAndRightClick) {
  headless::DoubleClick(m_h, 50, 50);
  // The second press arrives as "dblclick" in place of "down", and has its own release.
  EXPECT_EQ(m_a->events, (Events{"enter", "setfocus", "down", "up@50", "dblclick", "up@50"}));
  headless::RightClick(m_h, 150, 50);
  EXPECT_EQ(m_b->events, (Events{"enter", "setfocus", "rdown", "contextmenu"}));
  // A right press moves the focus as well, so a loses it to b.
  EXPECT_EQ(m_a->events.back(), "killfocus");
}

// The wheel goes to the control under the pointer, whether or not it has the focus; keys and
// characters go only to the focused one. A count of -2 gives two separate events.
TEST_F(EventDispatchTest, WheelDirectionsAndKeysForTheFocusedControl) {
  headless::Wheel(m_h, 50, 50, 1);
  headless::Wheel(m_h, 50, 50, -2);
  EXPECT_EQ(m_a->events, (Events{"enter", "wheelup", "wheeldown", "wheeldown"}));
  m_a->events.clear();
  headless::KeyDown(m_h, VK_RETURN);  // nobody has the focus yet
  EXPECT_EQ(m_a->events, Events{});
  m_b->SetFocus();
  headless::KeyDown(m_h, VK_DOWN);
  headless::TypeText(m_h, "z");
  EXPECT_EQ(m_b->events, (Events{"setfocus", "key40", "char122"}));
}

TEST_F(EventDispatchTest, AWheelMessageGivesOneEventPerNotch) {
  // Each case leaves no part of a notch over, except the last.
  struct Case {
    std::vector<int> deltas;
    Events expected;
  };
  // A notch is 120, so -360 gives three events. In the fourth case, keeping the first 60 would
  // leave -60 and no event; the expected "wheeldown" shows it was dropped. The last case leaves
  // 119 waiting in the window that all cases share, so a case added after it would start with that
  // remainder.
  const Case cases[] = {
      {{-360}, {"wheeldown", "wheeldown", "wheeldown"}},
      {{240}, {"wheelup", "wheelup"}},
      {{60, 60}, {"wheelup"}},      // a fine wheel: half notches add up
      {{60, -120}, {"wheeldown"}},  // a turn back drops the half notch
      {{119}, {}},
  };
  // Brings the pointer in beforehand, so that "enter" is cleared with the old events and does not
  // appear in the first case.
  headless::MouseMove(m_h, 50, 50);
  for (const Case& c : cases) {
    m_a->events.clear();
    for (int d : c.deltas) headless::WheelDelta(m_h, 50, 50, d);
    EXPECT_EQ(m_a->events, c.expected) << c.deltas.front();
  }
}

TEST_F(EventDispatchTest, HiddenControlsGetNoMouse) {
  // Hiding a also gives up its 100 px, so b spans the whole width and the click at x = 50 lands on
  // it.
  m_a->SetVisible(false);
  headless::Click(m_h, 50, 50);
  // b now fills the row.
  EXPECT_EQ(m_a->events, Events{});
  EXPECT_EQ(m_b->events, (Events{"enter", "setfocus", "down", "up@50"}));
}

TEST_F(EventDispatchTest, AModalWindowOpenedOnAPressEndsThatPress) {
  // a's press opens a modal window; the release happens in it. Afterwards
  // a no longer holds the mouse: moves reach the control under the
  // pointer and b takes clicks.
  m_a->recordMoves = true;
  UINT result = 0;
  m_a->onDown = [&] {
    auto* dlg = new TestWindow("<Window size='100,50'><Button name='ok'/></Window>");
    dlg->deleteOnFinal = true;
    // A failed assert leaves only this callback, not the test; the result then stays 0 and the
    // check for 5 fails.
    ASSERT_NE(dlg->Create(m_h, "dlg", WS_POPUP, 0, 300, 0, 100, 50), nullptr);
    dlg->onNotify = [dlg](TNotifyUI& msg) {
      if (msg.sType == "click") dlg->Close(5);
    };
    // Has to be in place before ShowModal, which does not return until the dialog closes. The
    // click at 50,25 hits the button from inside the modal loop, and Close(5) makes 5 the return
    // value.
    headless::ScopedModalHook hook([](HWND modal, headless::ModalPhase phase) {
      if (phase == headless::ModalPhase::kStarted) headless::Click(modal, 50, 25);
    });
    result = dlg->ShowModal();
  };
  headless::MouseMove(m_h, 50, 50);
  // The whole life of the dialog passes inside this call, so the result is already set on the next
  // line.
  headless::LeftDown(m_h, 50, 50);
  EXPECT_EQ(result, 5u);
  m_a->onDown = nullptr;
  headless::MouseMove(m_h, 60, 50);
  headless::MouseMove(m_h, 150, 50);
  headless::Click(m_h, 150, 50);
  // "capturelost" stands where the release would be: a gets no "up". It then sees the pointer
  // leave and come back at 60 like any unpressed control, and loses the focus only when b is
  // clicked.
  EXPECT_EQ(m_a->events, (Events{"enter", "move@50", "setfocus", "down", "capturelost", "leave",
                                 "enter", "move@60", "leave", "killfocus"}));
  EXPECT_EQ(m_b->events, (Events{"enter", "setfocus", "down", "up@150"}));
}

TEST(WindowFocusTest, PopupLosesFocusToItsOwnerAndClosesItself) {
  TestWindow owner("<Window size='200,100'><Control name='o'/></Window>");
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  auto* popup = new TestWindow("<Window size='50,50'><Control name='p'/></Window>");
  // The pop-up deletes itself once it is closed, so after the click only its handle is used, never
  // the pointer.
  popup->deleteOnFinal = true;
  HWND p = popup->Create(owner.GetHWND(), "popup", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 10, 10,
                         50, 50);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetFocusWindow(), p);
  HWND gotFocus = nullptr;
  // The wParam of WM_KILLFOCUS is the window that gains the focus, which is how the test learns
  // that it went to the owner.
  popup->handlers[WM_KILLFOCUS] = [&, popup](WPARAM wParam, LPARAM) {
    gotFocus = reinterpret_cast<HWND>(wParam);
    popup->Close(1);
    return LRESULT{0};
  };
  // A click on the owner moves the focus there; the pop-up closes.
  headless::Click(owner.GetHWND(), 150, 80);
  EXPECT_EQ(gotFocus, owner.GetHWND());
  EXPECT_FALSE(IsWindow(p));
  EXPECT_EQ(GetFocusWindow(), owner.GetHWND());
  DestroyWindow(owner.GetHWND());
}

}  // namespace
}  // namespace zt
