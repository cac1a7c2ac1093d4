// The two-thumb slider: thumb places, drags and releases with their clamps,
// wheel steps with theirs, the notifications, and where the thumbs and the
// selected range are painted.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/controls/slider_ex_ui.h"

namespace zt::testing {
namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRange = 0xFF20A040;
constexpr DWORD kRight = 0xFF2040C0;
constexpr DWORD kLeft = 0xFFC03020;

// A slider over 0..360 at (10, 10)-(390, 30) with 20 x 10 thumbs: a thumb
// at position p spans x = p + 10 .. p + 30 (y = 15 .. 25), and a pointer at
// x stands for position x - 20.
class SliderExTest : public ControlsTest {
 protected:
  void OpenSlider(const std::string& extra = {}, bool leftImage = false) {
    const std::string range = m_images.Solid("range", 8, 8, kRange & 0xFFFFFF);
    const std::string right = m_images.Solid("right", 20, 10, kRight & 0xFFFFFF);
    const std::string left = m_images.Solid("left", 20, 10, kLeft & 0xFFFFFF);
    std::string attrs =
        "name='s' height='20' min='0' max='360' thumbsize='20,10' step='10' "
        "leftvalue='0' rightvalue='360' foreimage=\"file='" +
        range + "'\" thumbimage=\"file='" + right + "'\" " + extra;
    if (leftImage) attrs += " thumbimage1=\"file='" + left + "'\"";
    Open("<VerticalLayout inset='10,10,10,10' bkcolor='#FFFFFFFF'><SliderEx " + attrs +
         "/><Control/></VerticalLayout>");
    Slider()->SetMinGap(10);
    Settle();
  }
  CSliderExUI* Slider() { return Find<CSliderExUI>("s"); }
  static int XOf(int position) { return position + 20; }  // a thumb's centre
  void Press(int x) {
    headless::MouseMove(m_hwnd, x, 20);
    headless::LeftDown(m_hwnd, x, 20);
  }
  void Move(int x) { headless::MouseMove(m_hwnd, x, 20); }
  void Release(int x) { headless::LeftUp(m_hwnd, x, 20); }
  void Set(int left, int right) {
    Slider()->SetLeftValue(left);
    Slider()->SetRightValue(right);
    Settle();
  }
  // Makes a thumb active with a click on its centre (which leaves it where
  // it is).
  void Activate(int thumb) {
    const int x = XOf(thumb == CSliderExUI::kLeftThumb ? Slider()->GetLeftValue()
                                                       : Slider()->GetRightValue());
    Press(x);
    Release(x);
    ASSERT_EQ(Slider()->GetActiveThumb(), thumb);
    ClearNotes();
  }
  void Wheel(int notches) { headless::Wheel(m_hwnd, 200, 20, notches); }

  ColourImages m_images;
};

TEST_F(SliderExTest, ThumbRectanglesFollowTheRule) {
  OpenSlider();
  EXPECT_EQ(Slider()->GetClass(), "SliderExUI");
  EXPECT_EQ(Slider()->GetPos(), (RECT{10, 10, 390, 30}));
  for (int p : {0, 1, 90, 180, 359, 360}) {
    Set(0, p);
    EXPECT_EQ(Slider()->GetRightThumbRect(), (RECT{p + 10, 15, p + 30, 25})) << p;
    Set(p, 360);
    EXPECT_EQ(Slider()->GetLeftThumbRect(), (RECT{p + 10, 15, p + 30, 25})) << p;
  }
  // Integer division truncates: over 0..7 a position is 360 x p / 7 pixels in.
  Slider()->SetMaxValue(7);
  Set(0, 3);
  EXPECT_EQ(Slider()->GetRightThumbRect().left, 10 + 360 * 3 / 7);
  // An empty range is taken as one unit wide.
  Slider()->SetMaxValue(0);
  Set(0, 0);
  EXPECT_EQ(Slider()->GetRightThumbRect().left, 10);
  Settle();
}

TEST_F(SliderExTest, AttributesSetBothThumbsAndTheValue) {
  OpenSlider("leftvalue='30' rightvalue='300'");
  EXPECT_EQ(Slider()->GetLeftValue(), 30);
  EXPECT_EQ(Slider()->GetRightValue(), 300);
  EXPECT_EQ(Slider()->GetValue(), 270);
  EXPECT_EQ(Slider()->GetActiveThumb(), CSliderExUI::kRightThumb);
  Slider()->SetAttribute("value", "5");
  EXPECT_EQ(Slider()->GetValue(), 270);
  Slider()->SetAttribute("thumbimage1", "file='x.png'");
  EXPECT_EQ(Slider()->GetLeftThumbImage(), "file='x.png'");
}

// Range 0..360, thumbs at 0 and 360, minimum gap 10.
TEST_F(SliderExTest, DragsStopAtTheMinimumGap) {
  OpenSlider();
  Press(XOf(0));  // on the left thumb: it becomes active
  EXPECT_EQ(Slider()->GetActiveThumb(), CSliderExUI::kLeftThumb);
  EXPECT_NE(Slider()->GetButtonState() & UISTATE_CAPTURED, 0u);
  Move(200);
  EXPECT_EQ(Slider()->GetLeftValue(), 180);
  Move(385);  // beyond the right thumb's centre
  EXPECT_EQ(Slider()->GetLeftValue(), 350);
  EXPECT_TRUE(NotesOf("valuechanged").empty());  // none while dragging
  Release(385);
  EXPECT_EQ(Slider()->GetLeftValue(), 350);
  EXPECT_EQ(Slider()->GetValue(), 10);
  EXPECT_EQ(NotesOf("valuechanged"), (std::vector<std::string>{"valuechanged s"}));

  Set(0, 360);
  Press(XOf(360));
  EXPECT_EQ(Slider()->GetActiveThumb(), CSliderExUI::kRightThumb);
  Move(XOf(0));
  Release(XOf(0));  // over the left thumb's centre
  EXPECT_EQ(Slider()->GetRightValue(), 10);
  Set(100, 360);
  Press(XOf(360));
  Move(150);  // position 130, allowed
  EXPECT_EQ(Slider()->GetRightValue(), 130);
  Move(125);  // position 105: raised to left + 10
  EXPECT_EQ(Slider()->GetRightValue(), 110);
  Move(389);  // at the end
  EXPECT_EQ(Slider()->GetRightValue(), 360);
  Release(389);
}

TEST_F(SliderExTest, ClickOnTheTrackMovesTheActiveThumbOnRelease) {
  OpenSlider();
  Press(200);  // between the thumbs: no capture
  EXPECT_EQ(Slider()->GetButtonState() & UISTATE_CAPTURED, 0u);
  Move(250);
  EXPECT_EQ(Slider()->GetRightValue(), 360);  // no drag
  Release(250);
  EXPECT_EQ(Slider()->GetRightValue(), 230);
  EXPECT_EQ(Slider()->GetLeftValue(), 0);
  EXPECT_EQ(NotesOf("valuechanged").size(), 1u);
  Move(300);
  EXPECT_EQ(Slider()->GetRightValue(), 230);
}

TEST_F(SliderExTest, WheelStepsAndTheirClamps) {
  OpenSlider();
  const struct {
    const char* what;
    int left, right, thumb, notches;
    int wantLeft, wantRight;
    bool notified;
  } cases[] = {
      {"right up stops at the maximum", 0, 355, CSliderExUI::kRightThumb, 1, 0, 360, true},
      {"right at the maximum: nothing", 0, 360, CSliderExUI::kRightThumb, 1, 0, 360, false},
      {"left down stops at the minimum", 3, 360, CSliderExUI::kLeftThumb, -1, 0, 360, true},
      {"left at the minimum: nothing", 0, 360, CSliderExUI::kLeftThumb, -1, 0, 360, false},
      {"left up: ordinary step", 100, 360, CSliderExUI::kLeftThumb, 1, 110, 360, true},
      {"right down: ordinary step", 0, 200, CSliderExUI::kRightThumb, -1, 0, 190, true},
      {"left up closer than the gap: ignored", 345, 360, CSliderExUI::kLeftThumb, 1, 345, 360,
       true},
      {"left up to exactly the gap: silent", 340, 360, CSliderExUI::kLeftThumb, 1, 350, 360, false},
      {"right down to exactly the gap: silent", 100, 120, CSliderExUI::kRightThumb, -1, 100, 110,
       false},
      {"right down closer than the gap: ignored, silent", 100, 110, CSliderExUI::kRightThumb, -1,
       100, 110, false},
  };
  for (const auto& c : cases) {
    Set(c.left, c.right);
    Activate(c.thumb);
    Wheel(c.notches);
    EXPECT_EQ(Slider()->GetLeftValue(), c.wantLeft) << c.what;
    EXPECT_EQ(Slider()->GetRightValue(), c.wantRight) << c.what;
    EXPECT_EQ(Slider()->GetValue(), c.wantRight - c.wantLeft) << c.what;
    EXPECT_EQ(!NotesOf("valuechanged").empty(), c.notified) << c.what;
  }
}

TEST_F(SliderExTest, DisabledSliderIgnoresInput) {
  OpenSlider();
  Slider()->SetEnabled(false);
  Set(100, 200);
  Press(XOf(100));
  EXPECT_EQ(Slider()->GetButtonState() & UISTATE_CAPTURED, 0u);
  Wheel(1);
  EXPECT_EQ(Slider()->GetRightValue(), 200);
}

TEST_F(SliderExTest, WithoutALeftImageBothThumbsUseTheBaseThumb) {
  OpenSlider();
  Set(100, 200);
  EXPECT_TRUE(Near(Pixel(XOf(100), 20), kRight));
  EXPECT_TRUE(Near(Pixel(XOf(200), 20), kRight));
  // The selected range spans the positions' share of the whole width
  // (above the thumbs, which take the middle rows).
  const int rangeLeft = 10 + 100 * 380 / 360;
  const int rangeRight = 10 + 200 * 380 / 360;
  EXPECT_TRUE(Near(Pixel(rangeLeft, 12), kRange)) << std::hex << Pixel(rangeLeft, 12);
  EXPECT_TRUE(Near(Pixel(rangeRight - 1, 12), kRange)) << std::hex << Pixel(rangeRight - 1, 12);
  EXPECT_TRUE(Near(Pixel(150, 20), kRange));
  EXPECT_TRUE(Near(Pixel(rangeRight, 12), kWhite)) << std::hex << Pixel(rangeRight, 12);
  EXPECT_TRUE(Near(Pixel(rangeLeft - 1, 12), kWhite));
  EXPECT_TRUE(Near(Pixel(60, 20), kWhite));
  EXPECT_TRUE(Near(Pixel(300, 20), kWhite));
  // The thumbs cover exactly their rectangles: (110, 15)-(130, 25) and
  // (210, 15)-(230, 25).
  EXPECT_TRUE(Near(Pixel(110, 15), kRight));
  EXPECT_TRUE(Near(Pixel(129, 24), kRight));
  EXPECT_TRUE(Near(Pixel(109, 20), kWhite));
  EXPECT_TRUE(Near(Pixel(120, 14), kRange));
  EXPECT_TRUE(Near(Pixel(120, 25), kRange));
  EXPECT_TRUE(Near(Pixel(210, 15), kRight));
  EXPECT_TRUE(Near(Pixel(229, 24), kRight));
  EXPECT_TRUE(Near(Pixel(230, 20), kWhite));
  EXPECT_TRUE(Near(Pixel(220, 14), kRange));
  KeepPicture("slider_ex_range");
}

TEST_F(SliderExTest, TheActiveThumbIsDrawnOnTop) {
  OpenSlider({}, /*leftImage=*/true);
  Set(100, 110);  // thumbs overlap over x = 120 .. 129
  EXPECT_TRUE(Near(Pixel(115, 20), kLeft));
  EXPECT_TRUE(Near(Pixel(135, 20), kRight));
  EXPECT_TRUE(Near(Pixel(125, 20), kRight));  // the right thumb is active
  Slider()->SetMinGap(0);
  Press(112);  // on the left thumb only
  Release(112);
  ASSERT_EQ(Slider()->GetActiveThumb(), CSliderExUI::kLeftThumb);
  Settle();
  const RECT left = Slider()->GetLeftThumbRect();
  const RECT right = Slider()->GetRightThumbRect();
  ASSERT_LT(right.left, left.right);
  EXPECT_TRUE(Near(Pixel((right.left + left.right) / 2, 20), kLeft));
  KeepPicture("slider_ex_left_active");
}

}  // namespace
}  // namespace zt::testing
