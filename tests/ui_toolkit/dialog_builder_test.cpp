// The sample layout builds the tree it describes: window attributes,
// controls by name with their classes, the callback's own control, and the
// positions the layouts give.
#include <gtest/gtest.h>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/controls/edit_ui.h"
#include "ui/toolkit/controls/option_ui.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/layout_share.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;

// Builds a fresh window from sample.xml for each test. It is created at 100 by 100, while the
// tests expect positions in a 400 by 300 client area, so they hold only if the layout's own size
// was applied.
class DialogBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_wnd = new TestWindow(test::LayoutPath("sample.xml"));
    ASSERT_NE(m_wnd->Create(nullptr, "sample", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100), nullptr);
    // Runs the pending messages, so that the first layout is done before a test body starts. The
    // tests read positions and events straight away, without pumping again.
    headless::PumpUntilIdle();
  }
  void TearDown() override {
    // The handle is read from the object, so the object has to be deleted second.
    DestroyWindow(m_wnd->GetHWND());
    delete m_wnd;
  }
  TestWindow* m_wnd = nullptr;
};

TEST_F(DialogBuilderTest, WindowAttributesReachThePaintManager) {
  EXPECT_EQ(m_wnd->buildError, "");
  CPaintManagerUI& pm = m_wnd->pm;
  EXPECT_EQ(pm.GetCaptionRect(), (RECT{0, 0, 0, 30}));
  EXPECT_EQ(pm.GetSizeBox(), (RECT{4, 4, 4, 4}));
  EXPECT_EQ(pm.GetRoundCorner(), (SIZE{4, 4}));
  EXPECT_EQ(pm.GetMinInfo(), (SIZE{200, 150}));
  // "size" resized the window.
  RECT rc;
  ASSERT_TRUE(GetClientRect(m_wnd->GetHWND(), &rc));
  EXPECT_EQ(rc, (RECT{0, 0, 400, 300}));
  // The second font is 28 px bold; the first one is the default.
  ASSERT_NE(pm.GetFont(1), nullptr);
  // Fonts are counted from zero in the order they were added, so index 1 is the second one.
  EXPECT_EQ(pm.GetFont(1)->size, 28);
  EXPECT_TRUE(pm.GetFont(1)->bold);
  EXPECT_EQ(pm.GetDefaultFontInfo()->size, 12);
  // The defaults are compared as attribute text, quotes included, not as parsed values.
  EXPECT_EQ(pm.GetDefaultAttributeList("Button"), "textcolor=\"#FF101010\"");
}

TEST_F(DialogBuilderTest, ControlsHaveTheirClassesAndNames) {
  struct Case {
    const char* name;
    const char* cls;
  } cases[] = {
      {"root", "VerticalLayoutUI"}, {"titlebar", "HorizontalLayoutUI"},
      {"title", "LabelUI"},         {"closebtn", "ButtonUI"},
      {"name", "EditUI"},           {"opt_a", "OptionUI"},
      {"custom", "WidgetUI"},       {"linktext", "TextUI"},
      {"tall", "ControlUI"},
  };
  // A missing name stops the test, since the next checks dereference the control. A wrong class or
  // manager is only noted, and the loop goes on to the other names.
  for (const Case& c : cases) {
    CControlUI* control = m_wnd->pm.FindControl(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetClass(), c.cls) << c.name;
    EXPECT_EQ(control->GetManager(), &m_wnd->pm) << c.name;
  }
  EXPECT_EQ(m_wnd->pm.FindControl("nosuchcontrol"), nullptr);
  EXPECT_EQ(m_wnd->pm.GetRoot(), m_wnd->pm.FindControl("root"));
}

// Positions are in client coordinates, not relative to the parent. The rows stack to 30, 70, 90,
// 150 and 180, and the filler runs on to 300. In the 40 px row from 30 to 70, the inset gives top
// 30 + 5 = 35 and bottom 70 - 5 = 65. From the left, the name field ends at 160, and 10 px of
// padding puts opt_a at 170. The floater takes no part in the stacking: it lies over the filler
// without shortening it.
TEST_F(DialogBuilderTest, LayoutsPlaceChildrenByFixedSizesAndInsets) {
  CPaintManagerUI& pm = m_wnd->pm;
  struct Case {
    const char* name;
    RECT pos;
  } cases[] = {
      {"titlebar", {0, 0, 400, 30}},
      {"closebtn", {370, 0, 400, 30}},
      {"title", {8, 0, 370, 30}},
      {"name", {10, 35, 160, 65}},    // inset 10,5 in the 40 px row
      {"opt_a", {170, 35, 230, 65}},  // childpadding 10
      {"opt_b", {240, 35, 300, 65}},
      {"custom", {0, 70, 400, 90}},
      {"scroller", {0, 90, 400, 150}},
      {"linktext", {0, 150, 400, 180}},
      {"filler", {0, 180, 400, 300}},  // takes what is left
      {"floater", {300, 250, 340, 270}},
  };
  for (const Case& c : cases) {
    CControlUI* control = pm.FindControl(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetPos(), c.pos) << c.name;
  }
}

// The point 310,260 lies in both the floater (300 to 340, 250 to 270) and the filler, so it shows
// which one is passed over. The point 500,500 is outside the 400 by 300 window and gives null.
TEST_F(DialogBuilderTest, FindControlByPointSkipsMouseTransparentControls) {
  CPaintManagerUI& pm = m_wnd->pm;
  // The innermost control is returned, not the title bar or the root that also contain the point.
  EXPECT_EQ(pm.FindControl(POINT{385, 15})->GetName(), "closebtn");
  EXPECT_EQ(pm.FindControl(POINT{20, 15})->GetName(), "title");
  // The floating label ignores the mouse: the filler beneath it is found.
  EXPECT_EQ(pm.FindControl(POINT{310, 260})->GetName(), "filler");
  EXPECT_EQ(pm.FindControl(POINT{500, 500}), nullptr);
}

TEST_F(DialogBuilderTest, OptionGroupHoldsBothOptionsWithOneSelected) {
  std::vector<CControlUI*>* group = m_wnd->pm.GetOptionGroup("grp");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->size(), 2u);
  EXPECT_EQ((*group)[0]->GetName(), "opt_a");
  // The casts are unchecked: both names have to stay options in sample.xml.
  auto* a = static_cast<COptionUI*>(m_wnd->pm.FindControl("opt_a"));
  auto* b = static_cast<COptionUI*>(m_wnd->pm.FindControl("opt_b"));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(m_wnd->pm.GetOptionGroup("none"), nullptr);
}

TEST_F(DialogBuilderTest, WindowInitIsSentOnceAfterTheFirstLayout) {
  // Takes what was recorded while the fixture pumped. Taking also empties the record, so the
  // second check sees only what the repaint adds.
  std::vector<std::string> events = m_wnd->TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "windowinit:root");
  // Asks for another paint. If the notification were tied to each paint and not just the first, it
  // would turn up again here.
  m_wnd->pm.Invalidate();
  headless::PumpUntilIdle();
  EXPECT_TRUE(m_wnd->TakeEvents().empty());
}

TEST(DialogBuilderStandaloneTest, BuildsFromXmlTextAndReportsUnknownTags) {
  CPaintManagerUI pm;
  // There is no window or message loop here; this call supplies the 100 by 50 area that the layout
  // fills.
  pm.InitOffscreen(100, 50);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      "<HorizontalLayout><Button name='b' width='20'/><Mystery name='m'/><Label name='l'/>"
      "</HorizontalLayout>",
      "", nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  auto* container = static_cast<CContainerUI*>(root->GetInterface("Container"));
  ASSERT_NE(container, nullptr);
  // The unknown tag was skipped: two children remain.
  EXPECT_EQ(container->GetCount(), 2);
  EXPECT_NE(pm.FindControl("b"), nullptr);
  EXPECT_EQ(pm.FindControl("m"), nullptr);
  // Painting at once also lays the tree out, so the label's position can be read on the next line.
  pm.PaintNow();
  // The button takes 20 of the 100 px and the skipped tag takes none, so the label stretches over
  // the other 80, from 20 to 100.
  EXPECT_EQ(pm.FindControl("l")->GetPos(), (RECT{20, 0, 100, 50}));

  // The same argument takes markup, as above, or a layout's file name, as here. A failure shows as
  // a null root, with a message kept in the builder.
  EXPECT_EQ(builder.Create("no-such-layout.xml", "", nullptr, &pm), nullptr);
  EXPECT_NE(builder.GetLastErrorMessage(), "");
  // A bad font entry or an unclosed element fails the whole build, unlike an unknown tag, which is
  // just skipped.
  EXPECT_EQ(builder.Create("<Window><Font name='x'/></Window>", "", nullptr, &pm), nullptr);
  EXPECT_EQ(builder.Create("<Window><VerticalLayout>", "", nullptr, &pm), nullptr);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The limits bind before the rest is shared. With 132 px, an even share would be 66 each; the
// second child stops at 12 and the first gets 120. With a minimum of 70 out of 100, the remaining
// 30 px split into 15 and 15. Minimums hold even when they exceed the total: 10 px still gives 20
// and 0.
TEST(LayoutShareTest, StretchingChildrenShareWithinTheirLimits) {
  struct Case {
    int total;
    // Each pair is one child's smallest and largest size; the expected sizes come in the same
    // order.
    std::vector<std::pair<int, int>> limits;
    std::vector<int> sizes;
  } cases[] = {
      {100, {{0, 1000}, {0, 1000}}, {50, 50}},
      {101, {{0, 1000}, {0, 1000}}, {50, 51}},                  // rounding to the last
      {132, {{0, 1000}, {0, 12}}, {120, 12}},                   // a capped bar leaves the rest
      {100, {{70, 1000}, {0, 1000}, {0, 1000}}, {70, 15, 15}},  // a minimum binds
      {10, {{20, 1000}, {0, 1000}}, {20, 0}},                   // too little space
      {0, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareSpace(c.total, c.limits), c.sizes) << c.total;
}

// The same numbers as the capped case above, this time through maxheight in the markup: the bar
// keeps 12 of the 132 px and the label gets 120.
TEST(LayoutShareTest, VerticalLayoutGivesTheCappedChildsRestToTheOthers) {
  CPaintManagerUI pm;
  pm.InitOffscreen(100, 132);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      "<VerticalLayout><Label name='l'/><Control name='bar' maxheight='12'/></VerticalLayout>", "",
      nullptr, &pm);
  ASSERT_NE(root, nullptr);
  pm.AttachDialog(root);
  pm.PaintNow();
  EXPECT_EQ(pm.FindControl("l")->GetPos(), (RECT{0, 0, 100, 120}));
  EXPECT_EQ(pm.FindControl("bar")->GetPos(), (RECT{0, 120, 100, 132}));
}

}  // namespace
}  // namespace zt
