// Modal loops driven by injected input: a test opens a modal window, the
// modal hook clicks and types into it while its loop runs, and ShowModal
// returns what the window's handlers decided. A modal loop that nothing can
// end returns instead of hanging, and leaves no quit message behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/controls/button_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;
using Events = std::vector<std::string>;

constexpr const char* kLayout =
    "<Window size='200,100'><VerticalLayout name='root'>"
    "<Button name='btn' height='50'/><Control name='rest'/></VerticalLayout></Window>";

// A heap dialog owned by `owner` whose button closes it with `result`.
TestWindow* NewDialog(HWND owner, UINT result) {
  auto* dlg = new TestWindow(kLayout);
  dlg->deleteOnFinal = true;
  if (dlg->Create(owner, "dlg", WS_POPUP, 0, 0, 0, 200, 100) == nullptr) return nullptr;
  dlg->onNotify = [dlg, result](TNotifyUI& msg) {
    if (msg.sType == "click") dlg->Close(result);
  };
  return dlg;
}

// Posts a quit message with `code` and runs the outer loop: it returns the
// first quit message in the queue, so a stray one left earlier shows.
int NextQuitCode(int code) {
  PostQuitMessage(code);
  return CPaintManagerUI::MessageLoop();
}

TEST(ModalHookTest, ClickInjectedFromTheHookGivesTheResult) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  TestWindow* dlg = NewDialog(owner.GetHWND(), 7);
  ASSERT_NE(dlg, nullptr);
  const HWND dlgHwnd = dlg->GetHWND();
  std::vector<HWND> started;
  bool ownerEnabled = true;
  HWND modalSeen = nullptr;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    started.push_back(modal);
    ownerEnabled = IsWindowEnabled(owner.GetHWND());
    modalSeen = headless::ModalWindow();
    headless::Click(modal, 100, 25);
  });
  EXPECT_EQ(dlg->ShowModal(), 7u);
  EXPECT_EQ(started, std::vector<HWND>{dlgHwnd});
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(modalSeen, dlgHwnd);
  EXPECT_EQ(headless::ModalWindow(), nullptr);
  EXPECT_FALSE(IsWindow(dlgHwnd));
  EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
  EXPECT_EQ(NextQuitCode(5), 5);
  DestroyWindow(owner.GetHWND());
}

TEST(ModalHookTest, APressedButtonIsLetGoWhenAModalWindowOpens) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  const HWND h = owner.GetHWND();
  auto* btn = static_cast<CButtonUI*>(owner.pm.FindControl("btn"));
  ASSERT_NE(btn, nullptr);
  headless::MouseMove(h, 100, 25);
  headless::LeftDown(h, 100, 25);
  ASSERT_NE(btn->GetButtonState() & UISTATE_PUSHED, 0u);
  TestWindow* dlg = NewDialog(h, 1);
  ASSERT_NE(dlg, nullptr);
  {
    headless::ScopedModalHook hook([](HWND modal, headless::ModalPhase phase) {
      if (phase == headless::ModalPhase::kStarted) headless::Click(modal, 100, 25);
    });
    EXPECT_EQ(dlg->ShowModal(), 1u);
  }
  EXPECT_EQ(btn->GetButtonState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
  owner.TakeEvents();
  // Hover works again, and a release without a press clicks nothing.
  headless::MouseMove(h, 101, 25);
  EXPECT_EQ(btn->GetButtonState(), UISTATE_HOT);
  headless::LeftUp(h, 101, 25);
  EXPECT_EQ(owner.TakeEvents(), Events{});
  headless::Click(h, 100, 25);
  EXPECT_EQ(owner.TakeEvents(), (Events{"click:btn"}));
  DestroyWindow(h);
}

TEST(ModalHookTest, KeysAndStepsArriveWhileTheLoopIdles) {
  // The hook acts one step per idle call: a key the window ignores, then
  // the key that closes it; the window sees both, in order.
  auto* dlg = new TestWindow(kLayout);
  dlg->deleteOnFinal = true;
  ASSERT_NE(dlg->Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  std::vector<WPARAM> keys;
  dlg->handlers[WM_KEYDOWN] = [dlg, &keys](WPARAM vk, LPARAM) {
    keys.push_back(vk);
    if (vk == VK_ESCAPE) dlg->Close(2);
    return LRESULT{0};
  };
  int idleCalls = 0;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kIdle) return;
    ++idleCalls;
    headless::KeyDown(modal, idleCalls == 1 ? VK_DOWN : VK_ESCAPE);
  });
  EXPECT_EQ(dlg->ShowModal(), 2u);
  EXPECT_EQ(idleCalls, 2);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_DOWN, VK_ESCAPE}));
  EXPECT_EQ(NextQuitCode(6), 6);
}

TEST(ModalHookTest, NestedModalWindowsReachTheHookInTurn) {
  TestWindow owner(kLayout);
  ASSERT_NE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
  TestWindow* outer = NewDialog(owner.GetHWND(), 4);
  ASSERT_NE(outer, nullptr);
  const HWND outerHwnd = outer->GetHWND();
  HWND innerHwnd = nullptr;
  UINT innerResult = 0;
  // The outer dialog's "rest" area opens the inner dialog modally.
  outer->onNotify = [&, outer](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    outer->Close(4);
  };
  outer->handlers[WM_USER + 1] = [&](WPARAM, LPARAM) {
    TestWindow* inner = NewDialog(outerHwnd, 3);
    innerHwnd = inner->GetHWND();
    innerResult = inner->ShowModal();
    return LRESULT{0};
  };
  std::vector<std::string> order;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    if (modal == outerHwnd) {
      order.push_back("outer");
      PostMessageTo(outerHwnd, WM_USER + 1, 0, 0);
      headless::PumpUntilIdle();  // runs the inner loop to its end
      order.push_back(IsWindow(innerHwnd) ? "inner open" : "inner closed");
      headless::Click(outerHwnd, 100, 25);
    } else {
      order.push_back(modal == innerHwnd ? "inner" : "unknown");
      EXPECT_FALSE(IsWindowEnabled(outerHwnd));
      headless::Click(modal, 100, 25);
    }
  });
  EXPECT_EQ(outer->ShowModal(), 4u);
  EXPECT_EQ(innerResult, 3u);
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "inner closed"}));
  EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
  EXPECT_EQ(GetFocusWindow(), owner.GetHWND());
  EXPECT_EQ(NextQuitCode(8), 8);
  DestroyWindow(owner.GetHWND());
}

TEST(ModalHookTest, ALoopNothingCanEndReturnsWithoutAQuitMessage) {
  // Without a hook, and with a hook that does nothing: the loop returns the
  // result so far, the window stays, and the next quit is the one posted.
  for (bool withHook : {false, true}) {
    SCOPED_TRACE(withHook ? "idle hook" : "no hook");
    int calls = 0;
    headless::ScopedModalHook hook(
        withHook ? headless::ModalHook([&](HWND, headless::ModalPhase) { ++calls; })
                 : headless::ModalHook());
    TestWindow dlg(kLayout);
    ASSERT_NE(dlg.Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
    EXPECT_EQ(dlg.ShowModal(), 0u);
    EXPECT_TRUE(IsWindow(dlg.GetHWND()));
    EXPECT_EQ(calls, withHook ? 2 : 0);  // started, then idle once
    EXPECT_EQ(NextQuitCode(9), 9);
    DestroyWindow(dlg.GetHWND());
  }
}

TEST(ModalHookTest, TimersRunWhileTheModalLoopWaits) {
  // A window closing itself from a timer: the virtual clock moves on while
  // the loop waits, and the hook sees the loop idle between ticks.
  auto* dlg = new TestWindow(kLayout);
  dlg->deleteOnFinal = true;
  ASSERT_NE(dlg->Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  int ticks = 0;
  dlg->handlers[WM_TIMER] = [dlg, &ticks](WPARAM, LPARAM) {
    if (++ticks == 3) dlg->Close(11);
    return LRESULT{0};
  };
  WindowSystem::Instance().SetTimer(dlg->GetHWND(), 1, 100);
  const unsigned long long start = headless::NowMs();
  int idle = 0;
  headless::ScopedModalHook hook([&](HWND, headless::ModalPhase phase) {
    if (phase == headless::ModalPhase::kIdle) ++idle;
  });
  EXPECT_EQ(dlg->ShowModal(), 11u);
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(idle, 3);
  EXPECT_GE(headless::NowMs() - start, 300u);
  EXPECT_EQ(NextQuitCode(12), 12);
}

TEST(ModalHookTest, AQuitPostedInsideTheModalLoopIsPassedOnOnce) {
  TestWindow dlg(kLayout);
  ASSERT_NE(dlg.Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  headless::ScopedModalHook hook([&](HWND, headless::ModalPhase phase) {
    if (phase == headless::ModalPhase::kStarted) PostQuitMessage(3);
  });
  EXPECT_EQ(dlg.ShowModal(), 0u);
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 3);
  EXPECT_EQ(NextQuitCode(13), 13);
  DestroyWindow(dlg.GetHWND());
}

}  // namespace
}  // namespace zt
