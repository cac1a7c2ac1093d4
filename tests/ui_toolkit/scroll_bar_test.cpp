// The scrollbar of a list whose rows do not fit: shown beside the rows
// (which give it room), its thumb dragged with the pointer, the track paging,
// the wheel scrolling over it, hidden again when the rows fit; drawn with the
// layout's thumb image or its plain colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/controls/list_label_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/scroll_bar_ui.h"
#include "ui/toolkit/inspect/ui_inspector.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::TestWindow;

// A 200 x 100 list body (no header) of 20-pixel rows: 5 rows fit.
std::string ListLayout(const std::string& style) {
  return "<Window size='200,100'><List name='list' header='hidden' vscrollbar='true' " + style +
         " itemfont='-1'/></Window>";
}

class ScrollBarTest : public ::testing::Test {
 protected:
  void Open(const std::string& style = "") {
    m_wnd = std::make_unique<TestWindow>(ListLayout(style));
    ASSERT_NE(m_wnd->Create(nullptr, "list", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100), nullptr);
    m_h = m_wnd->GetHWND();
    m_list = static_cast<CListUI*>(m_wnd->pm.FindControl("list"));
    ASSERT_NE(m_list, nullptr);
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      auto* row = new CListLabelElementUI;
      row->SetFixedHeight(20);
      row->SetText("row " + std::to_string(m_list->GetCount()));
      m_list->Add(row);
    }
    headless::PumpUntilIdle();
  }
  CScrollBarUI* Bar() { return m_list->GetList()->GetVerticalScrollBar(); }
  int Pos() { return m_list->GetScrollPos().cy; }
  void TearDown() override {
    if (m_h != nullptr) DestroyWindow(m_h);
  }

  std::unique_ptr<TestWindow> m_wnd;
  HWND m_h = nullptr;
  CListUI* m_list = nullptr;
};

TEST_F(ScrollBarTest, AppearsBesideRowsThatDoNotFitAndGoesWhenTheyDo) {
  Open();
  AddRows(5);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_FALSE(Bar()->IsVisible());
  EXPECT_EQ(m_list->GetItemAt(0)->GetPos().right, 200);
  AddRows(15);  // 20 rows: 400 pixels in 100
  EXPECT_TRUE(Bar()->IsVisible());
  EXPECT_EQ(Bar()->GetPos(), (RECT{188, 0, 200, 100}));
  EXPECT_EQ(m_list->GetItemAt(0)->GetPos().right, 188);
  EXPECT_EQ(Bar()->GetScrollRange(), 300);
  // The thumb is to the track what the visible rows are to all rows.
  EXPECT_EQ(Bar()->GetThumbRect(), (RECT{188, 0, 200, 25}));
  // The inspector lists it after the rows.
  const inspect::ControlEntry entry = inspect::ControlTree(m_h).back();
  EXPECT_EQ(entry.className, "ScrollBarUI");
  EXPECT_TRUE(entry.visible);
  m_list->RemoveAll();
  AddRows(3);
  EXPECT_FALSE(Bar()->IsVisible());
  EXPECT_EQ(m_list->GetItemAt(0)->GetPos().right, 200);
}

TEST_F(ScrollBarTest, DraggingTheThumbScrollsWithThePointer) {
  Open();
  AddRows(20);
  m_list->SetFocus();
  // The thumb travels 75 pixels for 300 pixels of rows.
  struct Step {
    int toY;
    int pos;
  };
  headless::MouseMove(m_h, 194, 10);
  headless::LeftDown(m_h, 194, 10);
  for (const Step& s : {Step{40, 120}, Step{60, 200}, Step{500, 300}, Step{-50, 0}, Step{25, 60}}) {
    headless::MouseMove(m_h, 194, s.toY);
    EXPECT_EQ(Pos(), s.pos) << "pointer at " << s.toY;
    EXPECT_EQ(Bar()->GetScrollPos(), s.pos);
  }
  headless::LeftUp(m_h, 194, 25);
  EXPECT_EQ(Bar()->GetThumbState() & UISTATE_CAPTURED, 0u);
  // The rows moved with it; the list kept the keyboard focus.
  EXPECT_EQ(m_list->GetItemAt(3)->GetPos().top, 0);
  EXPECT_EQ(m_wnd->pm.GetFocus(), m_list);
  // After the release the pointer moves without scrolling.
  headless::MouseMove(m_h, 194, 90);
  EXPECT_EQ(Pos(), 60);
}

TEST_F(ScrollBarTest, TheTrackPagesAndTheWheelScrolls) {
  Open();
  AddRows(20);
  headless::Click(m_h, 194, 90);  // below the thumb: a page down
  EXPECT_EQ(Pos(), 100);
  headless::Click(m_h, 194, 90);
  EXPECT_EQ(Pos(), 200);
  headless::Click(m_h, 194, 2);  // above it: a page up
  EXPECT_EQ(Pos(), 100);
  const int before = Pos();
  headless::Wheel(m_h, 194, 50, -1);
  EXPECT_GT(Pos(), before);
  EXPECT_EQ(Bar()->GetScrollPos(), Pos());
}

TEST_F(ScrollBarTest, ThumbAndTrackLookAsTheLayoutSays) {
  // Plain colours by default.
  Open();
  AddRows(20);
  EXPECT_EQ(headless::PixelAt(m_h, 194, 10), 0xFFB4BCC7u);
  EXPECT_EQ(headless::PixelAt(m_h, 194, 80), 0xFFE6E9EEu);
  DestroyWindow(m_h);
  m_h = nullptr;
  // A thumb image and a track colour from the style.
  Open(
      "vscrollbarstyle=\"width='16' bkcolor='#FF102030' thumbcolor='#FF00FF00' "
      "thumbhotimage='file=&apos;missing.png&apos;'\"");
  AddRows(20);
  EXPECT_EQ(Bar()->GetPos(), (RECT{184, 0, 200, 100}));
  EXPECT_EQ(headless::PixelAt(m_h, 190, 80), 0xFF102030u);
  EXPECT_EQ(headless::PixelAt(m_h, 190, 10), 0xFF00FF00u);
  // A hot image that cannot be loaded falls back to the plain thumb.
  headless::MouseMove(m_h, 190, 10);
  EXPECT_EQ(headless::PixelAt(m_h, 190, 10), 0xFF00FF00u);
}

TEST_F(ScrollBarTest, AModalWindowEndsADrag) {
  Open();
  AddRows(20);
  headless::MouseMove(m_h, 194, 10);
  headless::LeftDown(m_h, 194, 10);
  EnableWindow(m_h, false);
  EnableWindow(m_h, true);
  EXPECT_EQ(Bar()->GetThumbState() & UISTATE_CAPTURED, 0u);
  headless::MouseMove(m_h, 194, 60);
  EXPECT_EQ(Pos(), 0);
}

}  // namespace
}  // namespace zt
