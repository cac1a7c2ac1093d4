// Input injected at pixel positions produces the notifications the windows
// react to, with the right senders and in the right order.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/controls/edit_ui.h"
#include "ui/toolkit/controls/option_ui.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::Center;
using test::TestWindow;
using Events = std::vector<std::string>;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_wnd = new TestWindow(test::LayoutPath("sample.xml"));
    ASSERT_NE(m_wnd->Create(nullptr, "sample", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300), nullptr);
    m_hwnd = m_wnd->GetHWND();
    headless::PumpUntilIdle();
    m_wnd->TakeEvents();
  }
  void TearDown() override {
    DestroyWindow(m_hwnd);
    delete m_wnd;
  }
  CControlUI* Find(const char* name) { return m_wnd->pm.FindControl(name); }
  void ClickOn(const char* name) {
    POINT pt = Center(Find(name));
    headless::Click(m_hwnd, pt.x, pt.y);
  }

  TestWindow* m_wnd = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(InputTest, ClickOnButtonSendsClick) {
  ClickOn("closebtn");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"click:closebtn"}));
}

TEST_F(InputTest, PressInsideReleaseOutsideIsNoClick) {
  POINT pt = Center(Find("closebtn"));
  headless::MouseMove(m_hwnd, pt.x, pt.y);
  headless::LeftDown(m_hwnd, pt.x, pt.y);
  headless::MouseMove(m_hwnd, 100, 250);
  headless::LeftUp(m_hwnd, 100, 250);
  EXPECT_EQ(m_wnd->TakeEvents(), Events{});
}

TEST_F(InputTest, OptionGroupKeepsOneSelection) {
  auto* a = static_cast<COptionUI*>(Find("opt_a"));
  auto* b = static_cast<COptionUI*>(Find("opt_b"));
  ClickOn("opt_b");
  EXPECT_EQ(m_wnd->TakeEvents(),
            (Events{"click:opt_b", "selectchanged:opt_a", "selectchanged:opt_b"}));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // Clicking the selected option of a group keeps it selected.
  ClickOn("opt_b");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"click:opt_b"}));
  EXPECT_TRUE(b->IsSelected());
  ClickOn("opt_a");
  m_wnd->TakeEvents();
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
}

// An option taken out of the tree leaves its group at once and does not
// come back while it waits for destruction: the paint manager's group never
// lists a control that is about to be deleted, and selecting in the group
// reaches only the options still in the tree.
struct HandOver {
  const char* name;
  // Takes opt_b out of the tree; it is deleted later (or by the test).
  std::function<void(CPaintManagerUI&, COptionUI*)> take;
  bool deleteAfter;
};

TEST_F(InputTest, AnOptionHandedOverForDestructionStaysOutOfItsGroup) {
  const HandOver cases[] = {
      // The container's removal hands the child to its manager's delayed
      // cleanup, which takes it out of the tree with the manager kept.
      {"removed from its container",
       [](CPaintManagerUI&, COptionUI* b) {
         auto* parent = static_cast<CContainerUI*>(b->GetParent()->GetInterface("Container"));
         ASSERT_TRUE(parent->Remove(b));
       },
       false},
      {"handed to its manager's delayed cleanup",
       [](CPaintManagerUI& pm, COptionUI* b) {
         auto* parent = static_cast<CContainerUI*>(b->GetParent()->GetInterface("Container"));
         parent->SetAutoDestroy(false);
         ASSERT_TRUE(parent->Remove(b));
         parent->SetAutoDestroy(true);
         pm.AddDelayedCleanup(b);
       },
       false},
      {"given no manager",
       [](CPaintManagerUI&, COptionUI* b) {
         auto* parent = static_cast<CContainerUI*>(b->GetParent()->GetInterface("Container"));
         parent->SetAutoDestroy(false);
         ASSERT_TRUE(parent->Remove(b));
         parent->SetAutoDestroy(true);
         b->SetManager(nullptr, nullptr, false);
       },
       true},
  };
  auto group = [&] {
    const std::vector<CControlUI*>* g = m_wnd->pm.GetOptionGroup("grp");
    return g ? *g : std::vector<CControlUI*>{};
  };
  for (const HandOver& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto* a = static_cast<COptionUI*>(Find("opt_a"));
    auto* b = static_cast<COptionUI*>(Find("opt_b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(group(), (std::vector<CControlUI*>{a, b}));
    b->Selected(true);
    m_wnd->TakeEvents();

    c.take(m_wnd->pm, b);
    EXPECT_EQ(group(), (std::vector<CControlUI*>{a}));
    // Selecting in the group reaches no option outside the tree.
    a->Selected(true);
    EXPECT_EQ(m_wnd->TakeEvents(), (Events{"selectchanged:opt_a"}));
    EXPECT_TRUE(b->IsSelected());
    if (c.deleteAfter) delete b;
    // The delayed cleanup deletes it; the group stays as it is.
    headless::PumpUntilIdle();
    EXPECT_EQ(group(), (std::vector<CControlUI*>{a}));
    a->Selected(false);
    a->Selected(true);
    EXPECT_EQ(m_wnd->TakeEvents(), (Events{"selectchanged:opt_a", "selectchanged:opt_a"}));
  }
}

TEST_F(InputTest, EditTakesFocusTypesAndReportsKillFocusBeforeTheNextClick) {
  auto* edit = static_cast<CEditUI*>(Find("name"));
  ClickOn("name");
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(m_wnd->pm.GetFocus(), edit);
  headless::TypeText(m_hwnd, "ab");
  EXPECT_EQ(edit->GetText(), "ab");
  headless::KeyDown(m_hwnd, VK_LEFT);
  headless::TypeText(m_hwnd, "\xC3\xA9");  // a two-byte character in the middle
  EXPECT_EQ(edit->GetText(),
            "a\xC3\xA9"
            "b");
  headless::KeyDown(m_hwnd, VK_BACK);
  EXPECT_EQ(edit->GetText(), "ab");
  headless::KeyDown(m_hwnd, VK_DELETE);
  EXPECT_EQ(edit->GetText(), "a");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"textchanged:name", "textchanged:name", "textchanged:name",
                                         "textchanged:name", "textchanged:name"}));
  ClickOn("closebtn");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"killfocus:name", "click:closebtn"}));
  EXPECT_FALSE(edit->IsFocused());
}

TEST_F(InputTest, EditHonoursMaxCharAndControlCharacters) {
  auto* edit = static_cast<CEditUI*>(Find("name"));
  ClickOn("name");
  headless::TypeText(m_hwnd, "123456789\t\x01");
  EXPECT_EQ(edit->GetText(), "12345678");  // maxchar 8
  edit->SetText("xy");                     // programmatic changes send nothing
  m_wnd->TakeEvents();
  headless::KeyDown(m_hwnd, VK_HOME);
  headless::TypeText(m_hwnd, "0");
  EXPECT_EQ(edit->GetText(), "0xy");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"textchanged:name"}));
}

TEST_F(InputTest, WheelScrollsTheContainerUnderThePointer) {
  auto* scroller = static_cast<CContainerUI*>(Find("scroller"));
  POINT pt = Center(scroller);
  EXPECT_EQ(scroller->GetScrollRange().cy, 140);  // 200 px of content in 60
  headless::Wheel(m_hwnd, pt.x, pt.y, -2);
  EXPECT_EQ(scroller->GetScrollPos().cy, 2 * scroller->GetScrollLineSize());
  headless::PumpUntilIdle();
  EXPECT_EQ(Find("tall")->GetPos().top, 90 - 2 * scroller->GetScrollLineSize());
  headless::Wheel(m_hwnd, pt.x, pt.y, 5);
  EXPECT_EQ(scroller->GetScrollPos().cy, 0);
}

TEST_F(InputTest, LinkClickSendsLinkWithItsIndex) {
  std::vector<WPARAM> links;
  m_wnd->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == "link") links.push_back(msg.wParam);
  };
  headless::PixelAt(m_hwnd, 0, 0);  // paint: links get their regions
  auto* text = Find("linktext");
  const auto& regions = static_cast<CLabelUI*>(text)->GetLinks();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].target, "first");
  EXPECT_EQ(regions[1].target, "second");
  EXPECT_LT(regions[0].rc.right, regions[1].rc.left);
  POINT p1{(regions[1].rc.left + regions[1].rc.right) / 2,
           (regions[1].rc.top + regions[1].rc.bottom) / 2};
  headless::Click(m_hwnd, p1.x, p1.y);
  EXPECT_EQ(links, (std::vector<WPARAM>{1}));
  // Between the links is plain text: no link.
  headless::Click(m_hwnd, regions[0].rc.right + 1, p1.y);
  EXPECT_EQ(links.size(), 1u);
}

TEST_F(InputTest, TimersSendTimerNotificationsUntilKilled) {
  CControlUI* custom = Find("custom");
  ASSERT_TRUE(m_wnd->pm.SetTimer(custom, 7, 100));
  std::vector<WPARAM> ids;
  m_wnd->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == "timer") ids.push_back(msg.wParam);
  };
  headless::AdvanceTime(250);
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"timer:custom", "timer:custom"}));
  EXPECT_EQ(ids, (std::vector<WPARAM>{7, 7}));
  ASSERT_TRUE(m_wnd->pm.KillTimer(custom, 7));
  headless::AdvanceTime(500);
  EXPECT_EQ(m_wnd->TakeEvents(), Events{});
  EXPECT_FALSE(m_wnd->pm.KillTimer(custom, 7));
}

TEST_F(InputTest, ContextMenuReachesControlsThatUseIt) {
  CControlUI* custom = Find("custom");
  POINT pt = Center(custom);
  headless::RightClick(m_hwnd, pt.x, pt.y);
  EXPECT_EQ(m_wnd->TakeEvents(), Events{});
  custom->SetContextMenuUsed(true);
  POINT got{};
  m_wnd->onNotify = [&](TNotifyUI& msg) { got = msg.ptMouse; };
  headless::RightClick(m_hwnd, pt.x, pt.y);
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"menu:custom"}));
  EXPECT_EQ(got, pt);
}

TEST_F(InputTest, AsyncNotificationsArriveAfterTheCurrentHandler) {
  CControlUI* custom = Find("custom");
  m_wnd->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == "first") {
      m_wnd->pm.SendNotify(custom, "later", 0, 0, true);
      m_wnd->pm.SendNotify(custom, "now", 0, 0, false);
    }
  };
  m_wnd->pm.SendNotify(custom, "first");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"first:custom", "now:custom"}));
  headless::PumpUntilIdle();
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"later:custom"}));
}

TEST_F(InputTest, RemovingTheClickedControlInsideItsClickIsSafe) {
  auto* titlebar = static_cast<CContainerUI*>(Find("titlebar"));
  m_wnd->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == "click") titlebar->RemoveAll();
  };
  ClickOn("closebtn");
  EXPECT_EQ(m_wnd->TakeEvents(), (Events{"click:closebtn"}));
  headless::PumpUntilIdle();
  EXPECT_EQ(Find("closebtn"), nullptr);
  headless::Click(m_hwnd, 385, 15);
  EXPECT_EQ(m_wnd->TakeEvents(), Events{});
}

// A control that notes its own destruction.
class CDoomedUI : public CControlUI {
 public:
  explicit CDoomedUI(bool* deleted) : m_deleted(deleted) {}
  ~CDoomedUI() override { *m_deleted = true; }

 private:
  bool* m_deleted;
};

TEST_F(InputTest, RemovedControlsGoAtOnceOnlyOutsideEveryEventAndNotification) {
  // Added below everything else, so the layout above stays where it was.
  auto* root = static_cast<CContainerUI*>(m_wnd->pm.GetRoot());
  bool deleted = false;
  root->Add(new CDoomedUI(&deleted));
  headless::PumpUntilIdle();

  // Inside a click: the removed control waits for idle time.
  int clicks = 0;
  bool cleanedInClick = true;
  m_wnd->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    ++clicks;
    root->RemoveAt(root->GetCount() - 1);
    cleanedInClick = m_wnd->pm.CleanupDelayedNow();
    EXPECT_FALSE(deleted);
  };
  ClickOn("closebtn");
  ASSERT_EQ(clicks, 1);
  EXPECT_FALSE(cleanedInClick);
  // The injected click ends with the window idle, the control gone.
  headless::PumpUntilIdle();
  EXPECT_TRUE(deleted);

  // On a window message of its own no control code runs: it goes at once.
  bool second = false;
  root->Add(new CDoomedUI(&second));
  bool cleanedOnMessage = false;
  constexpr UINT kRefill = WM_USER + 7;
  m_wnd->handlers[kRefill] = [&](WPARAM, LPARAM) -> LRESULT {
    root->RemoveAt(root->GetCount() - 1);
    EXPECT_FALSE(second) << "removing alone is delayed";
    cleanedOnMessage = m_wnd->pm.CleanupDelayedNow();
    EXPECT_TRUE(second);
    return 0;
  };
  PostMessageTo(m_hwnd, kRefill, 0, 0);
  headless::PumpUntilIdle();
  EXPECT_TRUE(cleanedOnMessage);
  EXPECT_TRUE(second);
}

TEST_F(InputTest, DisabledControlsIgnoreClicks) {
  Find("closebtn")->SetEnabled(false);
  ClickOn("closebtn");
  EXPECT_EQ(m_wnd->TakeEvents(), Events{});
}

}  // namespace
}  // namespace zt
