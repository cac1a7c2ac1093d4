// Windows, the message queue and the nested modal loops: results of Close,
// order of posted and sent messages, the quit message passing through
// nested loops, input blocked to an owner under a modal window, focus
// returning to the owner, and the final message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;
using Events = std::vector<std::string>;

// The button takes the top 50 rows across the full 200 pixels and the unsized control fills the
// rest, so the point (100, 25) used by the clicks below is the button's centre.
constexpr const char* kLayout =
    "<Window size='200,100'><VerticalLayout name='root'>"
    "<Button name='btn' height='50'/><Control name='rest'/></VerticalLayout></Window>";

TEST(MessageLoopTest, ShowModalReturnsTheValueGivenToClose) {
  // Zero is among the values, so a result of 0 must also end the loop and come back unchanged.
  for (UINT value : {0u, 1u, 2u, 77u}) {
    // Allocated on the heap because deleteOnFinal frees the object once its window is gone; dlg
    // must not be touched after ShowModal returns.
    auto* dlg = new TestWindow(kLayout);
    dlg->deleteOnFinal = true;
    ASSERT_NE(dlg->Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
    // Posting before the handler is set works because the message waits in the queue until
    // ShowModal starts pumping.
    dlg->PostMessageA(WM_USER + 1);
    dlg->handlers[WM_USER + 1] = [dlg, value](WPARAM, LPARAM) {
      dlg->Close(value);
      return LRESULT{0};
    };
    EXPECT_EQ(dlg->ShowModal(), value);
  }
}

TEST(MessageLoopTest, PostedMessageRunsAfterThePostingHandler) {
  TestWindow wnd(kLayout);
  ASSERT_NE(wnd.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  Events order;
  wnd.handlers[WM_USER + 1] = [&](WPARAM, LPARAM) {
    order.push_back("first begins");
    // The posted message waits until this handler has returned to the loop, while the sent one on
    // the next line runs inside the call. Hence "sent" falls between the two "first" entries and
    // "posted" comes last.
    wnd.PostMessageA(WM_USER + 2);
    wnd.SendMessageA(WM_USER + 3);
    order.push_back("first ends");
    return LRESULT{0};
  };
  wnd.handlers[WM_USER + 2] = [&](WPARAM, LPARAM) {
    order.push_back("posted");
    return LRESULT{0};
  };
  wnd.handlers[WM_USER + 3] = [&](WPARAM, LPARAM) {
    order.push_back("sent");
    return LRESULT{42};
  };
  wnd.PostMessageA(WM_USER + 1);
  headless::PumpUntilIdle();
  EXPECT_EQ(order, (Events{"first begins", "sent", "first ends", "posted"}));
  EXPECT_EQ(wnd.SendMessageA(WM_USER + 3), 42);
  DestroyWindow(wnd.GetHWND());
}

TEST(MessageLoopTest, ModalWindowBlocksOwnerInputAndGivesFocusBack) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  headless::PumpUntilIdle();
  // Empties the events recorded during start-up, so the later comparisons see only what the clicks
  // cause.
  owner.TakeEvents();
  auto* dlg = new TestWindow(kLayout);
  dlg->deleteOnFinal = true;
  ASSERT_NE(dlg->Create(owner.GetHWND(), "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  // Both handles are copied now because the dialog object is deleted before the checks after
  // ShowModal, which still need its handle.
  HWND ownerHwnd = owner.GetHWND();
  HWND dlgHwnd = dlg->GetHWND();
  // Both flags start at the opposite of the expected value, so the test fails if the handler never
  // runs.
  bool ownerEnabledDuringModal = true;
  bool dlgHadFocus = false;
  Events dlgEvents;
  dlg->handlers[WM_USER + 1] = [&](WPARAM, LPARAM) {
    ownerEnabledDuringModal = IsWindowEnabled(ownerHwnd);
    dlgHadFocus = GetFocusWindow() == dlgHwnd;
    // A click on the owner's button does nothing while the dialog is up.
    headless::Click(ownerHwnd, 100, 25);
    headless::Click(dlgHwnd, 100, 25);
    // The events are taken before Close, while the dialog object still exists.
    dlgEvents = dlg->TakeEvents();
    dlg->Close(9);
    return LRESULT{0};
  };
  dlg->PostMessageA(WM_USER + 1);
  EXPECT_EQ(dlg->ShowModal(), 9u);
  EXPECT_FALSE(ownerEnabledDuringModal);
  EXPECT_TRUE(dlgHadFocus);
  EXPECT_EQ(dlgEvents, (Events{"windowinit:root", "click:btn"}));
  EXPECT_EQ(owner.TakeEvents(), Events{});
  EXPECT_FALSE(IsWindow(dlgHwnd));
  EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
  EXPECT_EQ(GetFocusWindow(), ownerHwnd);
  // The same point that was ignored during the modal loop now reaches the button.
  headless::Click(ownerHwnd, 100, 25);
  EXPECT_EQ(owner.TakeEvents(), (Events{"click:btn"}));
  DestroyWindow(ownerHwnd);
}

TEST(MessageLoopTest, QuitEndsTheModalLoopAndThenTheOuterLoop) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  TestWindow dlg(kLayout);
  ASSERT_NE(dlg.Create(owner.GetHWND(), "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  bool modalReturned = false;
  // The outer loop delivers this message, so ShowModal runs nested inside it. The quit has to end
  // the inner loop first, let this handler finish, and then still reach the outer loop with its
  // code 3.
  owner.handlers[WM_USER + 1] = [&](WPARAM, LPARAM) {
    // Posted ahead of ShowModal, which does not return until its loop ends; a sent message would
    // run before that loop had started.
    dlg.PostMessageA(WM_USER + 2);
    dlg.ShowModal();
    modalReturned = true;
    return LRESULT{0};
  };
  dlg.handlers[WM_USER + 2] = [&](WPARAM, LPARAM) {
    PostQuitMessage(3);
    return LRESULT{0};
  };
  owner.PostMessageA(WM_USER + 1);
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 3);
  EXPECT_TRUE(modalReturned);
  // The quit ended the loops; the dialog itself still exists.
  EXPECT_TRUE(IsWindow(dlg.GetHWND()));
  DestroyWindow(owner.GetHWND());  // takes its owned dialog along
  EXPECT_FALSE(IsWindow(dlg.GetHWND()));
  // The dialog lives on the stack without deleteOnFinal, so its counter can still be read after
  // its window is destroyed.
  EXPECT_EQ(dlg.finalMessages, 1);
}

TEST(MessageLoopTest, MessagesForADestroyedWindowAreDropped) {
  auto* wnd = new TestWindow(kLayout);
  wnd->deleteOnFinal = true;
  HWND h = wnd->Create(nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100);
  ASSERT_NE(h, nullptr);
  // Queued while the handle is still valid and not pumped, so the message is pending when the
  // window is destroyed.
  PostMessageTo(h, WM_USER + 5, 0, 0);
  DestroyWindow(h);  // deletes the object in OnFinalMessage
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessageTo(h, WM_USER + 5, 0, 0));
  EXPECT_EQ(SendMessageTo(h, WM_USER + 5, 0, 0), 0);
  headless::PumpUntilIdle();  // the queued message is gone, nothing to deliver
}

TEST(MessageLoopTest, SystemCommandsChangeTheWindowState) {
  TestWindow wnd(kLayout);
  headless::SetWorkArea(RECT{0, 0, 1000, 700});
  ASSERT_NE(wnd.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 50, 60, 200, 100), nullptr);
  HWND h = wnd.GetHWND();
  wnd.SendMessageA(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  RECT rc;
  GetWindowRect(h, &rc);
  EXPECT_EQ(rc, (RECT{0, 0, 1000, 700}));
  headless::PumpUntilIdle();
  EXPECT_EQ(wnd.pm.GetRoot()->GetPos(), (RECT{0, 0, 1000, 700}));
  wnd.SendMessageA(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &rc);
  // Restoring brings back the rectangle from creation: 50 + 200 = 250 and 60 + 100 = 160.
  EXPECT_EQ(rc, (RECT{50, 60, 250, 160}));
  wnd.SendMessageA(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  wnd.SendMessageA(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  wnd.CenterWindow();
  GetWindowRect(h, &rc);
  // Centred in the work area: (1000 - 200) / 2 = 400 and (700 - 100) / 2 = 300, with the size
  // still 200 by 100.
  EXPECT_EQ(rc, (RECT{400, 300, 600, 400}));
  wnd.SendMessageA(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(wnd.finalMessages, 1);
}

TEST(MessageLoopTest, MinimumSizeOfTheLayoutHolds) {
  TestWindow wnd("<Window size='300,200' mininfo='250,150'><Control/></Window>");
  ASSERT_NE(wnd.Create(nullptr, "w", WS_POPUP, 0, 0, 0, 300, 200), nullptr);
  // Both sides ask for less than mininfo allows, so width and height are each raised, to 250 and
  // 150.
  MoveWindow(wnd.GetHWND(), 0, 0, 100, 100);
  RECT rc;
  GetClientRect(wnd.GetHWND(), &rc);
  EXPECT_EQ(rc, (RECT{0, 0, 250, 150}));
  DestroyWindow(wnd.GetHWND());
}

TEST(MessageLoopTest, PreMessageFilterSeesQueuedKeysFirst) {
  struct Filter : IMessageFilterUI {
    std::vector<WPARAM> keys;
    LRESULT MessageHandler(UINT msg, WPARAM wp, LPARAM, bool& handled) override {
      if (msg == WM_KEYDOWN) {
        keys.push_back(wp);
        // Both keys are recorded, but only Escape is marked as handled; Return goes on to the
        // window's own handler.
        handled = (wp == VK_ESCAPE);
      }
      return 0;
    }
  } filter;
  TestWindow wnd(kLayout);
  ASSERT_NE(wnd.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  wnd.pm.AddPreMessageFilter(&filter);
  int keydowns = 0;
  wnd.handlers[WM_KEYDOWN] = [&](WPARAM, LPARAM) {
    ++keydowns;
    return LRESULT{0};
  };
  headless::KeyDown(wnd.GetHWND(), VK_RETURN);
  headless::KeyDown(wnd.GetHWND(), VK_ESCAPE);
  EXPECT_EQ(filter.keys, (std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(keydowns, 1);  // Escape was consumed by the filter
  // The filter was registered by address, so it is removed while it and the window both still
  // exist.
  wnd.pm.RemovePreMessageFilter(&filter);
  DestroyWindow(wnd.GetHWND());
}

}  // namespace
}  // namespace zt
