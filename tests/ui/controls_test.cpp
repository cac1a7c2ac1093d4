// Slider, progress bar, drop-down list and tab layout of the sample window,
// driven by injected input and checked by state, notifications and pixels.
#include <gtest/gtest.h>

#include "sample_window_fixture.h"
#include "ui/toolkit/controls/combo_drop_wnd.h"
#include "ui/toolkit/controls/combo_ui.h"
#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/controls/slider_ui.h"
#include "ui/toolkit/core/tab_layout_ui.h"

namespace zt::testing {
namespace {

constexpr DWORD kForeFill = 0xFF3D7FD6;   // progress_fore.svg
constexpr DWORD kBackFill = 0xFFE6E9EE;   // progress_back.svg
constexpr DWORD kThumbFill = 0xFFFFFFFF;  // slider_thumb.svg
constexpr DWORD kThumbHot = 0xFFE3EEFB;   // slider_thumb_hot.svg

// Adds the slider's geometry to the sample window. SliderX turns a value into the point to click
// or drag to, so the tests name values instead of pixels and follow the slider's size in the
// layout.
class ControlsTest : public SampleWindowTest {
 protected:
  CSliderUI* Slider() { return Find<CSliderUI>("slider"); }
  // The client x that stands for slider value v (the thumb centre).
  int SliderX(int v) {
    const RECT rc = Slider()->GetPos();
    // The thumb's centre can travel the control's width less one thumb, starting half a thumb from
    // the left edge.
    const int track = rc.Width() - Slider()->GetThumbSize().cx;
    // Adding 99 rounds the division up. On a track of 150, value 75 lies at 112.5 and becomes 113;
    // converting back with truncation gives 11300 / 150 = 75, where 112 would give 74.
    return rc.left + Slider()->GetThumbSize().cx / 2 + (track * v + 99) / 100;
  }
  int SliderY() { return Centre(Slider()).y; }
};

TEST_F(ControlsTest, SliderClickOnTheTrackMovesTheThumbThere) {
  // The starting value comes from the sample layout; the other slider tests count on 40 too.
  EXPECT_EQ(Slider()->GetValue(), 40);
  headless::Click(m_hwnd, SliderX(75), SliderY());
  EXPECT_EQ(Slider()->GetValue(), 75);
  EXPECT_EQ(NotesOf("valuechanged"), (std::vector<std::string>{"valuechanged slider"}));
  // The outermost pixels lie half a thumb beyond the centre's travel, so these two clicks check
  // that the value is held to 0 and 100.
  headless::Click(m_hwnd, Slider()->GetPos().left, SliderY());
  EXPECT_EQ(Slider()->GetValue(), 0);
  // A RECT's right edge is exclusive, so the last pixel inside is right - 1.
  headless::Click(m_hwnd, Slider()->GetPos().right - 1, SliderY());
  EXPECT_EQ(Slider()->GetValue(), 100);
}

TEST_F(ControlsTest, SliderDragReportsOnlyOnRelease) {
  const RECT t = Slider()->GetThumbRect();
  // Gripping the thumb at its centre leaves no offset between pointer and thumb, so the SliderX
  // positions below give their exact values.
  const int x0 = (t.left + t.right) / 2;
  headless::MouseMove(m_hwnd, x0, SliderY());
  headless::LeftDown(m_hwnd, x0, SliderY());
  EXPECT_EQ(Slider()->GetValue(), 40);  // a press on the thumb does not move it
  headless::MouseMove(m_hwnd, SliderX(60), SliderY());
  EXPECT_EQ(Slider()->GetValue(), 60);
  headless::MouseMove(m_hwnd, SliderX(20), SliderY());
  EXPECT_EQ(Slider()->GetValue(), 20);
  // The value has already followed the pointer to 60 and 20, yet nothing has been reported.
  EXPECT_TRUE(NotesOf("valuechanged").empty());
  // The button is released at a place no move went to before, so the release itself must update
  // the value from 20 to 25 and then send the one notification.
  headless::LeftUp(m_hwnd, SliderX(25), SliderY());
  EXPECT_EQ(Slider()->GetValue(), 25);
  EXPECT_EQ(NotesOf("valuechanged").size(), 1u);
}

TEST_F(ControlsTest, SliderWheelStepsAndStopsAtTheEnds) {
  const POINT pt = Centre(Slider());
  headless::Wheel(m_hwnd, pt.x, pt.y, 1);
  // One notch is a step of 5: 40 + 5 = 45, then three notches down give 45 - 15 = 30.
  EXPECT_EQ(Slider()->GetValue(), 45);
  headless::Wheel(m_hwnd, pt.x, pt.y, -3);
  EXPECT_EQ(Slider()->GetValue(), 30);
  // One notification for each notch, 1 + 3, even though the three came in a single wheel call.
  EXPECT_EQ(NotesOf("valuechanged").size(), 4u);
  // From 98 a full step would reach 103; the value must stop at 100.
  Slider()->SetValue(98);
  headless::Wheel(m_hwnd, pt.x, pt.y, 1);
  EXPECT_EQ(Slider()->GetValue(), 100);
}

TEST_F(ControlsTest, SliderThumbIsDrawnAtItsValueAndLightsUpWhenHot) {
  // The layout has to be done before the thumb's rectangle is read.
  headless::PumpUntilIdle();
  RECT t = Slider()->GetThumbRect();
  POINT c{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, c.x, c.y), kThumbFill))
      << std::hex << headless::PixelAt(m_hwnd, c.x, c.y);
  // Left of the thumb the fore image fills the track, right of it the back.
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, t.left - 12, c.y), kForeFill));
  // The samples lie 12 pixels outside the thumb, clear of its edge.
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, t.right + 12, c.y), kBackFill));
  headless::MouseMove(m_hwnd, c.x, c.y);
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, c.x, c.y), kThumbHot));

  // The hot picture has to be gone first, or the thumb at its new place could not be compared with
  // the normal fill.
  headless::MouseMove(m_hwnd, 320, 460);  // off the slider: no longer hot
  Slider()->SetValue(80);
  t = Slider()->GetThumbRect();
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, (t.left + t.right) / 2, c.y), kThumbFill));
  // c is still the centre for value 40. With the thumb at 80 that point lies to its left and must
  // show the fore image.
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, c.x, c.y), kForeFill));
}

TEST_F(ControlsTest, ProgressFillsTheShareOfItsValue) {
  auto* progress = Find<CProgressUI>("progress");
  headless::PumpUntilIdle();
  const RECT rc = progress->GetPos();
  const int y = (rc.top + rc.bottom) / 2;
  // Samples the bar at a percentage of its width, at mid-height.
  auto at = [&](int percent) {
    return headless::PixelAt(m_hwnd, rc.left + rc.Width() * percent / 100, y);
  };
  EXPECT_TRUE(Near(at(30), kForeFill));
  // The layout's value is not set here; the samples at 60 and 70 on either side show that the fill
  // ends between them.
  EXPECT_TRUE(Near(at(60), kForeFill));
  EXPECT_TRUE(Near(at(70), kBackFill));
  EXPECT_TRUE(Near(at(90), kBackFill));
  progress->SetValue(0);
  EXPECT_TRUE(Near(at(30), kBackFill));
  // A range without room paints as if the maximum were one above.
  progress->SetMinValue(10);
  progress->SetMaxValue(10);
  progress->SetValue(10);
  // With the range taken as 10 to 11, value 10 is its start and the bar is empty.
  EXPECT_TRUE(Near(at(30), kBackFill));
  progress->SetValue(50);
  // Value 50 lies above that range and must fill the bar completely.
  EXPECT_TRUE(Near(at(90), kForeFill));
}

TEST_F(ControlsTest, VerticalProgressFillsFromTheBottom) {
  auto* progress = Find<CProgressUI>("progress");
  // A fixed height of 40 puts the half-way mark at 20 pixels, so the samples 10 pixels from each
  // end fall in the middle of the filled and the empty half.
  progress->SetFixedHeight(40);
  progress->SetHorizontal(false);
  progress->SetValue(50);
  headless::PumpUntilIdle();
  const RECT rc = progress->GetPos();
  // Fatal, because the sample points below make sense just for this height.
  ASSERT_EQ(rc.Height(), 40);
  const int x = (rc.left + rc.right) / 2;
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, rc.bottom - 10), kForeFill));
  EXPECT_TRUE(Near(headless::PixelAt(m_hwnd, x, rc.top + 10), kBackFill));
}

// Follows the rows through a whole round: opening hands them to the drop-down's paint manager, a
// click there selects one, and closing gives them back to the main window's manager.
TEST_F(ControlsTest, ComboOpensAndAChosenRowSelectsAndCloses) {
  auto* combo = Find<CComboUI>("filesystem");
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(combo->GetText(), "FAT32");
  Click(combo);
  ASSERT_TRUE(combo->IsDropped());
  EXPECT_EQ(NotesOf("dropdown"), (std::vector<std::string>{"dropdown filesystem"}));
  CComboDropWnd* drop = combo->GetDropWindow();
  // The handle is kept aside because it is checked with IsWindow after the drop-down has closed.
  HWND dropWnd = drop->GetHWND();
  // The drop-down opens right below the combo.
  RECT dropRect;
  GetWindowRect(dropWnd, &dropRect);
  POINT below{combo->GetPos().left, combo->GetPos().bottom};
  // GetPos is in client coordinates and GetWindowRect in screen coordinates, so the point is
  // converted before they are compared.
  ClientToScreen(m_hwnd, &below);
  EXPECT_EQ(dropRect.left, below.x);
  EXPECT_EQ(dropRect.top, below.y);
  EXPECT_EQ(dropRect.Width(), combo->GetPos().Width());
  // Its rows are the combo's, laid out in the drop-down.
  CControlUI* ntfs = combo->GetItemAt(1);
  // The click below uses the row's position as a point in the drop-down, which holds good once the
  // row belongs to that window.
  ASSERT_EQ(ntfs->GetManager(), &drop->GetPaintManager());
  headless::Click(dropWnd, Centre(ntfs).x, Centre(ntfs).y);
  // Lets the closing finish before the window and the state are looked at.
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(dropWnd));
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), "NTFS");
  EXPECT_EQ(ntfs->GetManager(), &Pm());
  ASSERT_EQ(NotesOf("itemselect"), (std::vector<std::string>{"itemselect filesystem"}));
}

TEST_F(ControlsTest, ComboOpensUpwardsAtTheBottomOfTheScreen) {
  auto* combo = Find<CComboUI>("filesystem");
  POINT top{combo->GetPos().left, combo->GetPos().top};
  ClientToScreen(m_hwnd, &top);
  POINT bottom{combo->GetPos().left, combo->GetPos().bottom};
  ClientToScreen(m_hwnd, &bottom);
  // Leaves 20 pixels below the combo while the list needs 71, so it has to open above.
  headless::SetWorkArea(RECT{0, 0, 1280, bottom.y + 20});
  Click(combo);
  ASSERT_TRUE(combo->IsDropped());
  RECT dropRect;
  GetWindowRect(combo->GetDropWindow()->GetHWND(), &dropRect);
  // Opened upwards, the list's bottom edge meets the combo's top edge.
  EXPECT_EQ(dropRect.bottom, top.y);
  EXPECT_EQ(dropRect.Height(), 3 * 23 + 2);  // three rows and the frame
  combo->CloseDropDown();
  headless::PumpUntilIdle();
  EXPECT_FALSE(combo->IsDropped());
}

TEST_F(ControlsTest, ComboEscapeClosesWithoutAChange) {
  auto* combo = Find<CComboUI>("filesystem");
  Click(combo);
  ASSERT_TRUE(combo->IsDropped());
  HWND dropWnd = combo->GetDropWindow()->GetHWND();
  // The key is sent to the drop-down, not to the main window.
  headless::KeyDown(dropWnd, VK_ESCAPE);
  headless::PumpUntilIdle();
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_TRUE(NotesOf("itemselect").empty());
  // Clicking the combo twice opens and closes it again.
  Click(combo);
  EXPECT_TRUE(combo->IsDropped());
  // The second click falls on the combo while its list is open; it must close the list and not
  // open it anew.
  Click(combo);
  headless::PumpUntilIdle();
  EXPECT_FALSE(combo->IsDropped());
}

TEST_F(ControlsTest, ComboClosesWhenTheFocusLeavesTheProgram) {
  auto* combo = Find<CComboUI>("filesystem");
  Click(combo);
  ASSERT_TRUE(combo->IsDropped());
  const HWND dropWnd = combo->GetDropWindow()->GetHWND();
  EXPECT_TRUE(IsPopupWindowStyle(GetWindowStyle(dropWnd), GetWindowExStyle(dropWnd)));
  EXPECT_EQ(GetFocusWindow(), dropWnd);
  headless::FocusLeavesProgram();
  // Checked without pumping messages: the drop-down must be gone by the time the focus change
  // returns.
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_FALSE(IsWindow(dropWnd));
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_TRUE(NotesOf("itemselect").empty());
}

TEST_F(ControlsTest, ComboWheelAndKeysMoveTheChoice) {
  auto* combo = Find<CComboUI>("filesystem");
  const POINT pt = Centre(combo);
  headless::Wheel(m_hwnd, pt.x, pt.y, -1);
  EXPECT_EQ(combo->GetCurSel(), 1);
  headless::Wheel(m_hwnd, pt.x, pt.y, -5);
  // Five notches down from row 1 stop at row 2, the last of the three, and do not wrap round.
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_FALSE(combo->IsDropped());
  ASSERT_FALSE(NotesOf("itemselect").empty());
  // wParam carries the new index and lParam the one before it.
  EXPECT_EQ(m_last.wParam, 2u);
  EXPECT_EQ(m_last.lParam, 1);
  // Keys sent to the window go to the control with the focus, so the combo needs it first.
  Pm().SetFocus(combo);
  headless::KeyDown(m_hwnd, VK_UP);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_TRUE(combo->SelectItem(0));
  EXPECT_EQ(combo->GetText(), "FAT32");
  // An index out of range returns false and also clears the choice, unlike the tab layout, which
  // keeps its page.
  EXPECT_FALSE(combo->SelectItem(7));
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), "");
}

TEST_F(ControlsTest, ComboWithTheMouseOffIgnoresClicks) {
  auto* combo = Find<CComboUI>("filesystem");
  // The control stays enabled; just its mouse input is off.
  combo->SetMouseEnabled(false);
  Click(combo);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 0);
}

TEST_F(ControlsTest, TabLayoutShowsOnePageAtATime) {
  auto* tabs = Find<CTabLayoutUI>("tabs");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(Find("page0")->IsVisible());
  EXPECT_FALSE(Find("page1")->IsVisible());
  // The page is changed by the button of the sample window, not by a call on the tab layout.
  Click(Find("tabbtn"));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_FALSE(Find("page0")->IsVisible());
  EXPECT_TRUE(Find("page1")->IsVisible());
  EXPECT_EQ(NotesOf("tabselect"), (std::vector<std::string>{"tabselect tabs"}));
  EXPECT_EQ(m_last.wParam, 1u);
  // There are two pages, so index 2 is just past the end; the call is refused and page 1 stays.
  EXPECT_FALSE(tabs->SelectItem(2));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  // Removing the shown page shows the one before it.
  EXPECT_TRUE(tabs->RemoveAt(1));
  // Page 1 was shown when it was removed, so the selection must fall back to 0 and that page must
  // be made visible again.
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
}

}  // namespace
}  // namespace zt::testing
