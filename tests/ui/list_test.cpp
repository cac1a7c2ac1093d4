// The list: rows by index, selection by click, keys and code, the
// notifications it sends, columns from the header and the look per state.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sample_window_fixture.h"
#include "ui/toolkit/controls/button_ui.h"
#include "ui/toolkit/controls/list_container_element_ui.h"
#include "ui/toolkit/controls/list_label_element_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/scroll_bar_ui.h"

namespace zt::testing {
namespace {

// Looks up the list and its rows afresh on every call, so the helpers stay right after rows are
// inserted or removed. IndexOf asks the row for the index it keeps itself, which the list has to
// hold equal to the row's place.
class ListTest : public SampleWindowTest {
 protected:
  CListUI* List() { return Find<CListUI>("samplelist"); }
  CControlUI* Row(int i) { return List()->GetItemAt(i); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < List()->GetCount(); ++i) names.push_back(Row(i)->GetName());
    return names;
  }
  int IndexOf(int i) {
    return static_cast<IListItemUI*>(Row(i)->GetInterface("ListItem"))->GetIndex();
  }
};

TEST_F(ListTest, ClickSelectsTheRowThenReportsTheClick) {
  ASSERT_EQ(List()->GetCount(), 6);
  // No row is selected at the start.
  EXPECT_EQ(List()->GetCurSel(), -1);
  Click(Row(2));
  EXPECT_EQ(List()->GetCurSel(), 2);
  // The order matters: the selection is reported first, so whoever handles the click already sees
  // the new current row. The list sends the first notification and the row the second.
  EXPECT_EQ(m_notes, (std::vector<std::string>{"itemselect samplelist", "itemclick row2"}));
  EXPECT_EQ(m_last.pSender, Row(2));

  m_notes.clear();
  Click(Row(2));  // the same row again: a click, but no new selection
  EXPECT_EQ(m_notes, (std::vector<std::string>{"itemclick row2"}));

  m_notes.clear();
  const POINT pt = Centre(Row(4));
  // Row 4 was not selected before; the double-click must select it as well as activate it, and
  // activate it once.
  headless::DoubleClick(m_hwnd, pt.x, pt.y);
  EXPECT_EQ(List()->GetCurSel(), 4);
  EXPECT_EQ(NotesOf("itemactivate"), (std::vector<std::string>{"itemactivate row4"}));
}

TEST_F(ListTest, SelectItemReportsNewAndOldIndex) {
  EXPECT_TRUE(List()->SelectItem(1));
  EXPECT_TRUE(List()->SelectItem(3));
  ASSERT_EQ(m_last.sType, "itemselect");
  // wParam is the new index and lParam the old one, here from 1 to 3.
  EXPECT_EQ(m_last.wParam, 3u);
  EXPECT_EQ(m_last.lParam, 1);
  // The rows keep their own selected flag, which has to move along with the list's index.
  EXPECT_TRUE(static_cast<IListItemUI*>(Row(3)->GetInterface("ListItem"))->IsSelected());
  EXPECT_FALSE(static_cast<IListItemUI*>(Row(1)->GetInterface("ListItem"))->IsSelected());

  m_notes.clear();
  EXPECT_TRUE(List()->SelectItem(3));  // unchanged: true and silent
  EXPECT_TRUE(m_notes.empty());

  // Rows that cannot be selected: none there, hidden, disabled.
  EXPECT_FALSE(List()->SelectItem(99));
  // A refused selection is not without effect: row 3 was selected and now none is.
  EXPECT_EQ(List()->GetCurSel(), -1);
  Row(2)->SetVisible(false);
  EXPECT_FALSE(List()->SelectItem(2));
  Row(5)->SetEnabled(false);
  EXPECT_FALSE(List()->SelectItem(5));
  EXPECT_EQ(List()->GetCurSel(), -1);
}

TEST_F(ListTest, KeysMoveTheSelectionOverHiddenRows) {
  List()->SelectItem(0);
  // With row 1 hidden, Down from row 0 has to land on row 2.
  Row(1)->SetVisible(false);
  headless::PumpUntilIdle();
  // The list handles the keys while it has the focus.
  Pm().SetFocus(List());
  headless::KeyDown(m_hwnd, VK_DOWN);
  EXPECT_EQ(List()->GetCurSel(), 2);
  headless::KeyDown(m_hwnd, VK_END);
  EXPECT_EQ(List()->GetCurSel(), 5);
  headless::KeyDown(m_hwnd, VK_DOWN);
  // Down on the last row stays there.
  EXPECT_EQ(List()->GetCurSel(), 5);
  headless::KeyDown(m_hwnd, VK_HOME);
  EXPECT_EQ(List()->GetCurSel(), 0);
  m_notes.clear();
  headless::KeyDown(m_hwnd, VK_RETURN);
  // Return activates the current row, which Home has just made row 0.
  EXPECT_EQ(NotesOf("itemactivate"), (std::vector<std::string>{"itemactivate row0"}));
}

TEST_F(ListTest, RowIndexesFollowInsertAndRemove) {
  // Follows one selected row through the changes: row3 goes from index 3 to 4, then 3, then 2, and
  // has to stay the selected one throughout.
  List()->SelectItem(3);
  auto* a = new CListTextElementUI;
  a->SetName("a");
  auto* b = new CListTextElementUI;
  b->SetName("b");
  EXPECT_TRUE(List()->AddAt(a, 0));
  // After the first insert there are seven rows, so index 7 equals the count and appends.
  EXPECT_TRUE(List()->AddAt(b, 7));  // at the end
  auto* stray = new CListTextElementUI;
  EXPECT_FALSE(List()->AddAt(stray, 99));
  // A refused row still belongs to the caller; rows the list accepted are not deleted by this
  // test.
  delete stray;
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"a", "row0", "row1", "row2", "row3", "row4", "row5", "b"}));
  // Inserting at the front shifts every later row, so all the kept indexes are compared.
  for (int i = 0; i < List()->GetCount(); ++i) EXPECT_EQ(IndexOf(i), i);
  EXPECT_EQ(List()->GetCurSel(), 4);  // still row3
  EXPECT_EQ(Row(List()->GetCurSel())->GetName(), "row3");

  // Index 1 holds row0. Removing it and then a takes two rows from above the selection: 4 - 2 = 2.
  EXPECT_TRUE(List()->RemoveAt(1));
  EXPECT_TRUE(List()->Remove(a));
  EXPECT_FALSE(List()->RemoveAt(40));
  EXPECT_EQ(List()->GetCurSel(), 2);
  EXPECT_EQ(Row(2)->GetName(), "row3");
  for (int i = 0; i < List()->GetCount(); ++i) EXPECT_EQ(IndexOf(i), i);

  EXPECT_TRUE(List()->RemoveAt(2));  // the selected row
  // Removing the selected row clears the selection; it does not pass to a neighbour.
  EXPECT_EQ(List()->GetCurSel(), -1);

  List()->RemoveAll();
  EXPECT_EQ(List()->GetCount(), 0);
  EXPECT_EQ(List()->GetCurSel(), -1);
  // The header is not a row and stays.
  EXPECT_EQ(List()->GetHeader()->GetCount(), 3);
}

TEST_F(ListTest, HeaderItemsGiveTheColumns) {
  // The columns take their places from the laid-out header items, so the layout must have run.
  headless::PumpUntilIdle();
  CListHeaderUI* header = List()->GetHeader();
  TListInfoUI* info = List()->GetListInfo();
  ASSERT_EQ(info->nColumns, 3);
  for (int i = 0; i < 3; ++i) {
    // Both edges are compared, since rows draw their texts within these columns.
    EXPECT_EQ(info->rcColumn[i].left, header->GetItemAt(i)->GetPos().left);
    EXPECT_EQ(info->rcColumn[i].right, header->GetItemAt(i)->GetPos().right);
  }
  // 150 is the width the sample layout starts with; the separator test below widens it.
  EXPECT_EQ(info->rcColumn[0].right - info->rcColumn[0].left, 150);
  // Rows start below the header.
  EXPECT_EQ(Row(0)->GetPos().top, header->GetPos().bottom);

  auto* row = static_cast<CListTextElementUI*>(Row(1));
  EXPECT_EQ(row->GetText(0), "C: SYSTEM");
  EXPECT_EQ(row->GetText(2), "Primary");
  // A column the row has no text for gives an empty string.
  EXPECT_EQ(row->GetText(7), "");
}

// Column texts set in any order, replaced by longer and shorter ones, read
// back column by column; unset columns and columns past the end are empty.
TEST(ListTextElement, ColumnTextsKeepTheirOwnTexts) {
  CListTextElementUI row;
  // One SetText call and the texts the whole row must hold afterwards; the size of after is the
  // expected column count.
  struct Step {
    int column;
    const char* text;
    std::vector<std::string> after;
  };
  // The steps work on one row and build on each other. Setting column 3 first makes four columns,
  // with 0 to 2 empty. Emptying column 3 later keeps the count at four, and column -1 changes
  // nothing.
  const Step steps[] = {
      {3, "last", {"", "", "", "last"}},
      {0, "first column", {"first column", "", "", "last"}},
      {2, "c", {"first column", "", "c", "last"}},
      {0, "a", {"a", "", "c", "last"}},
      {2, "a much longer third column text", {"a", "", "a much longer third column text", "last"}},
      {1, "", {"a", "", "a much longer third column text", "last"}},
      {3, "", {"a", "", "a much longer third column text", ""}},
      {-1, "ignored", {"a", "", "a much longer third column text", ""}},
  };
  for (const Step& step : steps) {
    row.SetText(step.column, step.text);
    // Fatal, so that the loop does not compare columns the row does not have.
    ASSERT_EQ(row.GetColumnCount(), static_cast<int>(step.after.size())) << step.text;
    for (size_t i = 0; i < step.after.size(); ++i) {
      EXPECT_EQ(row.GetText(static_cast<int>(i)), step.after[i]) << step.text << " column " << i;
    }
    // Without an argument, GetText means column 0.
    EXPECT_EQ(row.GetText(), step.after[0]);
    EXPECT_EQ(row.GetText(static_cast<int>(step.after.size())), "");
    EXPECT_EQ(row.GetText(-1), "");
  }
}

// Setting every column at once replaces all the old texts; texts past the
// list's column limit are dropped.
TEST(ListTextElement, SetTextsReplacesEveryColumn) {
  CListTextElementUI row;
  row.SetText(0, "old first");
  // Column 5 gives the row six columns, so the two texts set next must also shorten it.
  row.SetText(5, "old sixth");
  const std::string_view two[] = {"a", "bb"};
  row.SetTexts(two);
  ASSERT_EQ(row.GetColumnCount(), 2);
  EXPECT_EQ(row.GetText(0), "a");
  EXPECT_EQ(row.GetText(1), "bb");
  EXPECT_EQ(row.GetText(5), "");
  std::vector<std::string> many;
  // Built by appending: GCC 12's optimiser sees a false overlap in
  // "c" + std::to_string(i).
  const auto columnText = [](int i) { return std::string("c").append(std::to_string(i)); };
  // Three texts more than a row can hold.
  for (int i = 0; i < TListInfoUI::kMaxColumns + 3; ++i) many.push_back(columnText(i));
  // The views point into the strings of many, so they are made after the last push_back; growing
  // the vector could move the strings and leave the views dangling.
  const std::vector<std::string_view> views(many.begin(), many.end());
  row.SetTexts(views);
  ASSERT_EQ(row.GetColumnCount(), TListInfoUI::kMaxColumns);
  EXPECT_EQ(row.GetText(TListInfoUI::kMaxColumns - 1), columnText(TListInfoUI::kMaxColumns - 1));
  // An empty list of texts leaves no columns, and reading column 0 still gives an empty string.
  row.SetTexts({});
  EXPECT_EQ(row.GetColumnCount(), 0);
  EXPECT_EQ(row.GetText(), "");
}

TEST_F(ListTest, DraggingAHeaderSeparatorWidensItsColumn) {
  headless::PumpUntilIdle();
  CControlUI* first = List()->GetHeader()->GetItemAt(0);
  const RECT rc = first->GetPos();
  const int y = (rc.top + rc.bottom) / 2;
  // The grip is at the item's last pixel. Moving from right - 1 to right + 29 is 30 pixels, so the
  // width goes from 150 to 180.
  headless::MouseMove(m_hwnd, rc.right - 1, y);
  headless::LeftDown(m_hwnd, rc.right - 1, y);
  headless::MouseMove(m_hwnd, rc.right + 29, y);
  headless::LeftUp(m_hwnd, rc.right + 29, y);
  // The new width reaches the list's columns with the next layout.
  headless::PumpUntilIdle();
  EXPECT_EQ(first->GetFixedWidth(), 180);
  const TListInfoUI* info = List()->GetListInfo();
  EXPECT_EQ(info->rcColumn[0].right - info->rcColumn[0].left, 180);
  // The second column has to move along, leaving no gap or overlap.
  EXPECT_EQ(info->rcColumn[1].left, info->rcColumn[0].right);
  // A press on the caption of a column is a header click, not a drag.
  m_notes.clear();
  // 20 pixels from the left edge is well away from the separator.
  ClickAt(POINT{rc.left + 20, y});
  EXPECT_EQ(NotesOf("headerclick").size(), 1u);
  EXPECT_EQ(first->GetFixedWidth(), 180);
}

TEST_F(ListTest, SelectedRowIsDrawnInTheSelectionColour) {
  // The row and column positions below are read after the layout.
  headless::PumpUntilIdle();
  const RECT rc = Row(3)->GetPos();
  // A point of the row's third column where no text is (the gap row's type
  // column holds "Logical" on the left; take its right end).
  const int x = List()->GetListInfo()->rcColumn[2].right - 4;
  const int y = (rc.top + rc.bottom) / 2;
  // The plain background is checked first, so that the change of colour can be put down to the
  // selection.
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, y), 0xFFFFFFFFu));
  List()->SelectItem(3);
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, y), 0xFFC9DCF4u))
      << std::hex << headless::PixelAt(m_hwnd, x, y);
  // The new colour must show on the row already selected, without selecting it again.
  List()->SetSelectedItemBkColor(0xFF00FF00);
  EXPECT_EQ(List()->GetSelectedItemBkColor(), 0xFF00FF00u);
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, y), 0xFF00FF00u));
  // No colour at all: the list's own white shows through.
  List()->SetSelectedItemBkColor(0);
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, y), 0xFFFFFFFFu));
}

TEST_F(ListTest, WheelScrollsARowListThatDoesNotFit) {
  // Adds 40 rows to the six of the layout, enough to make the list overflow.
  for (int i = 0; i < 40; ++i) {
    auto* row = new CListTextElementUI;
    List()->Add(row);
    row->SetText(0, "extra");
  }
  headless::PumpUntilIdle();
  // Fatal, because without a scroll range the wheel checks would mean nothing.
  ASSERT_GT(List()->GetScrollRange().cy, 0);
  EXPECT_EQ(List()->GetScrollPos().cy, 0);
  const POINT pt = Centre(Row(2));
  headless::Wheel(m_hwnd, pt.x, pt.y, -1);
  const int down = List()->GetScrollPos().cy;
  EXPECT_GT(down, 0);
  headless::Wheel(m_hwnd, pt.x, pt.y, 1);
  // One notch back must reduce the position; how far a notch goes is left open.
  EXPECT_LT(List()->GetScrollPos().cy, down);
  // Selecting the last row scrolls it into view.
  List()->SelectItem(List()->GetCount() - 1);
  headless::PumpUntilIdle();
  // For the last row, in view means scrolled to the very end.
  EXPECT_EQ(List()->GetScrollPos().cy, List()->GetScrollRange().cy);
}

TEST_F(ListTest, TheSkinsScrollbarImageIsDraggedThroughALongList) {
  for (int i = 0; i < 60; ++i) {
    auto* row = new CListTextElementUI;
    List()->Add(row);
    row->SetText(0, "logical " + std::to_string(i));
  }
  headless::PumpUntilIdle();
  CScrollBarUI* bar = List()->GetList()->GetVerticalScrollBar();
  // Without a scroll bar the calls below would go through a null pointer.
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible());
  const RECT body = List()->GetList()->GetPos();
  // 16 pixels wide along the right of the rows, as the layout's defaults say.
  EXPECT_EQ(bar->GetPos().right, body.right);
  EXPECT_EQ(bar->GetPos().Width(), 16);
  // The rows give up the bar's 16 pixels, so no text lies under it.
  EXPECT_EQ(Row(0)->GetPos().right, body.right - 16);
  // scrollbar.bmp: a rounded grey thumb on the light track colour.
  const RECT thumb = bar->GetThumbRect();
  const int cx = (thumb.left + thumb.right) / 2;
  const int cy = (thumb.top + thumb.bottom) / 2;
  EXPECT_EQ(headless::PixelAt(m_hwnd, cx, cy), 0xFFB4BCC7u);
  // One pixel inside the thumb's rectangle the track colour still shows, as the picture has a
  // margin beside the grey.
  EXPECT_EQ(headless::PixelAt(m_hwnd, thumb.left + 1, cy), 0xFFE6E9EEu);
  EXPECT_EQ(headless::PixelAt(m_hwnd, cx, thumb.bottom + 10), 0xFFE6E9EEu);
  ASSERT_TRUE(headless::SaveWindowPng(m_hwnd, ArtifactPath("ui_list_scrollbar.png")));
  // Dragged to the end of the track: the last rows are shown.
  headless::MouseMove(m_hwnd, cx, cy);
  headless::LeftDown(m_hwnd, cx, cy);
  // The pointer goes 50 pixels beyond the list, so the thumb must stop at the end of its track.
  headless::MouseMove(m_hwnd, cx, body.bottom + 50);
  headless::LeftUp(m_hwnd, cx, body.bottom + 50);
  // The position is checked right after the release, without pumping messages.
  EXPECT_EQ(List()->GetScrollPos().cy, List()->GetScrollRange().cy);
  EXPECT_LE(Row(List()->GetCount() - 1)->GetPos().bottom, body.bottom);
  EXPECT_EQ(bar->GetThumbRect().bottom, bar->GetPos().bottom);
}

TEST_F(ListTest, LabelRowsShowMarkupWhenTheListSaysSo) {
  auto* ops = Find<CListUI>("oplist");
  EXPECT_TRUE(ops->IsItemShowHtml());
  EXPECT_FALSE(ops->GetHeader()->IsVisible());
  // This list's header is hidden and gives no columns, so its rows are not divided.
  EXPECT_EQ(ops->GetListInfo()->nColumns, 0);
  ASSERT_EQ(ops->GetCount(), 2);
  EXPECT_EQ(ops->GetItemAt(0)->GetClass(), "ListLabelElementUI");
  EXPECT_EQ(ops->GetItemAt(0)->GetFixedHeight(), 23);
  ops->SetItemShowHtml(false);
  EXPECT_FALSE(ops->IsItemShowHtml());
  // The rows must still take clicks after the markup has been switched off.
  Click(ops->GetItemAt(1));
  EXPECT_EQ(ops->GetCurSel(), 1);
  EXPECT_EQ(NotesOf("itemclick"), (std::vector<std::string>{"itemclick op_create"}));
}

// Compares two container rows: a disabled one, whose child button still works while the row itself
// cannot be selected, and an enabled one, which behaves like a text row.
TEST_F(ListTest, DisabledContainerRowPassesClicksToItsChildren) {
  auto* row = new CListContainerElementUI;
  row->SetName("bar");
  row->SetFixedHeight(40);
  auto* block = new CButtonUI;
  block->SetName("block");
  row->Add(block);
  ASSERT_TRUE(List()->Add(row));
  // Disabled after the button was added, so the button must not lose its clicks with its parent.
  row->SetEnabled(false);
  headless::PumpUntilIdle();
  Click(block);
  EXPECT_EQ(NotesOf("click"), (std::vector<std::string>{"click block"}));
  // The click belongs to the button alone; the list neither reports it nor changes its selection.
  EXPECT_TRUE(NotesOf("itemclick").empty());
  EXPECT_EQ(List()->GetCurSel(), -1);
  // The layout has rows 0 to 5, so the container is row 6.
  EXPECT_FALSE(List()->SelectItem(6));

  // Enabled, a press on the row selects it like a text row.
  auto* plain = new CListContainerElementUI;
  plain->SetName("plain");
  plain->SetFixedHeight(30);
  ASSERT_TRUE(List()->Add(plain));
  // The new row needs a position before it can be clicked.
  headless::PumpUntilIdle();
  m_notes.clear();
  Click(plain);
  // The second container follows as row 7.
  EXPECT_EQ(List()->GetCurSel(), 7);
  EXPECT_EQ(m_notes, (std::vector<std::string>{"itemselect samplelist", "itemclick plain"}));
}

}  // namespace
}  // namespace zt::testing
