// Windows and controls seen from outside: the list of open windows with
// class, title, owner, rectangle and state; one window's control tree with
// names, classes, rectangles, texts and states; and the stable text lines
// that programs print for end-to-end tests.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/inspect/ui_inspector.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;

// Both tests use this layout. It mixes a hidden label, a disabled row that holds options without
// an enabled attribute of their own, and one selected item each in the option group and the list,
// so every state flag is seen both set and clear.
constexpr const char* kLayout =
    "<Window size='300,200'><VerticalLayout name='root'>"
    "<Button name='ok' height='40' text='OK'/>"
    "<Label name='gone' height='20' visible='false' text='hidden'/>"
    "<HorizontalLayout name='row' height='30' enabled='false'>"
    "<Option name='a' width='50' group='g' selected='true' text='A'/>"
    "<Option name='b' width='50' group='g' text='B'/></HorizontalLayout>"
    "<List name='list' header='hidden'><ListLabelElement name='r0' text='first'/>"
    "<ListLabelElement name='r1' text='second' selected='true'/></List>"
    "</VerticalLayout></Window>";

TEST(UiInspectorTest, ListsTheOpenWindowsInCreationOrder) {
  TestWindow owner(kLayout);
  // The quotes in the title are there for the escaping check on the formatted line below. Position
  // and size are given here, while the inspector reports edges: 10 + 300 = 310 and 20 + 200 = 220.
  ASSERT_NE(owner.Create(nullptr, "Owner \"one\"", WS_POPUP | WS_VISIBLE, 0, 10, 20, 300, 200),
            nullptr);
  TestWindow popup("<Window size='50,50'><Control name='p'/></Window>");
  // Created without WS_VISIBLE, so the list must include windows that are not shown.
  ASSERT_NE(popup.Create(owner.GetHWND(), "pop", WS_POPUP, WS_EX_TOOLWINDOW, 40, 50, 60, 70),
            nullptr);
  const std::vector<inspect::WindowEntry> windows = inspect::TopLevelWindows();
  // A window left open by an earlier test in the same process would be counted too, so each test
  // has to destroy its own.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].hwnd, owner.GetHWND());
  EXPECT_EQ(windows[0].className, "ZtTestWindow");
  EXPECT_EQ(windows[0].title, "Owner \"one\"");
  EXPECT_EQ(windows[0].owner, nullptr);
  EXPECT_EQ(windows[0].rect, (RECT{10, 20, 310, 220}));
  EXPECT_TRUE(windows[0].visible);
  EXPECT_TRUE(windows[0].focused);
  EXPECT_EQ(windows[1].owner, owner.GetHWND());
  EXPECT_FALSE(windows[1].visible);
  // Both windows share the class name, so only the title singles out the pop-up; without a title
  // the first one created is found.
  EXPECT_EQ(inspect::FindTopLevelWindow("ZtTestWindow", "pop"), popup.GetHWND());
  EXPECT_EQ(inspect::FindTopLevelWindow("ZtTestWindow"), owner.GetHWND());
  EXPECT_EQ(inspect::FindTopLevelWindow("NoSuchClass"), nullptr);

  // The handle differs from run to run, so the expected line is put together here.
  char handle[32];
  std::snprintf(handle, sizeof handle, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner.GetHWND())));
  EXPECT_EQ(inspect::FormatWindowLine(windows[0]),
            std::string("window ") + handle +
                " class=ZtTestWindow owner=0 rect=10,20,310,220 visible=1 enabled=1 focus=1"
                " title=\"Owner \\\"one\\\"\"");
  // Only the owner is destroyed, yet the list must be empty: the owned pop-up goes with it.
  DestroyWindow(owner.GetHWND());
  EXPECT_TRUE(inspect::TopLevelWindows().empty());
}

TEST(UiInspectorTest, DumpsAWindowsControlTree) {
  TestWindow wnd(kLayout);
  ASSERT_NE(wnd.Create(nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200), nullptr);
  const std::vector<inspect::ControlEntry> tree = inspect::ControlTree(wnd.GetHWND());
  // Unnamed controls, such as the list's header and body, appear only in the order list. Looking
  // up a missing name here would quietly add an empty entry whose flags may pass the EXPECT_FALSE
  // checks, so the order comparison is what proves that the names exist.
  std::map<std::string, inspect::ControlEntry> byName;
  std::vector<std::string> order;
  for (const inspect::ControlEntry& e : tree) {
    order.push_back(std::to_string(e.depth) + ":" + e.className +
                    (e.name.empty() ? "" : ":" + e.name));
    if (!e.name.empty()) byName[e.name] = e;
  }
  // Parents come before their children, and hidden controls are listed as well. The rows sit at
  // depth 3 because the list keeps them in its body, with the scrollbar after them.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "0:VerticalLayoutUI:root", "1:ButtonUI:ok", "1:LabelUI:gone",
                       "1:HorizontalLayoutUI:row", "2:OptionUI:a", "2:OptionUI:b", "1:ListUI:list",
                       "2:ListHeaderUI", "2:ListBodyUI", "3:ListLabelElementUI:r0",
                       "3:ListLabelElementUI:r1", "3:ScrollBarUI"}));
  EXPECT_EQ(byName["ok"].rect, (RECT{0, 0, 300, 40}));
  EXPECT_EQ(byName["ok"].text, "OK");
  EXPECT_TRUE(byName["ok"].visible);
  EXPECT_TRUE(byName["ok"].enabled);
  EXPECT_FALSE(byName["gone"].visible);
  // A disabled container disables what it holds.
  EXPECT_FALSE(byName["row"].enabled);
  // The option has no enabled attribute; the value comes from the row that holds it.
  EXPECT_FALSE(byName["a"].enabled);
  EXPECT_TRUE(byName["a"].selected);
  EXPECT_FALSE(byName["b"].selected);
  EXPECT_FALSE(byName["r0"].selected);
  EXPECT_TRUE(byName["r1"].selected);
  EXPECT_EQ(byName["r1"].text, "second");
  // The entry points to the live control itself; for an unknown name that pointer is null.
  EXPECT_EQ(inspect::FindControlEntry(wnd.GetHWND(), "r1").control, wnd.pm.FindControl("r1"));
  EXPECT_EQ(inspect::FindControlEntry(wnd.GetHWND(), "nothing").control, nullptr);

  // The line form quotes the free texts.
  wnd.pm.FindControl("ok")->SetText("say \"hi\"\\\n\x01");
  // The new text holds a quote, a backslash, a line break and a control byte. Each is written as
  // an escape, which keeps the control on a single line.
  const std::string line =
      inspect::FormatControlLine(wnd.GetHWND(), inspect::FindControlEntry(wnd.GetHWND(), "ok"));
  // The line begins with a handle that varies, so the rest is searched for. The leading 1 is the
  // depth of the button below the root.
  EXPECT_NE(line.find(" 1 class=ButtonUI rect=0,0,300,40 visible=1 enabled=1 selected=0 "
                      "name=\"ok\" text=\"say \\\"hi\\\"\\\\\\n\\x01\""),
            std::string::npos)
      << line;
  EXPECT_EQ(line.rfind("control 0x", 0), 0u) << line;

  // The snapshot: the window's line, then one line per control.
  const std::string snapshot = inspect::Snapshot();
  // The tree has 12 entries, so 13 lines are expected. The button's text still contains a line
  // break at this point; written unescaped, it would make 14.
  size_t lines = 0;
  for (char c : snapshot) lines += c == '\n';
  EXPECT_EQ(lines, 1 + tree.size());
  DestroyWindow(wnd.GetHWND());
}

}  // namespace
}  // namespace zt
