// The lists' eased wheel scrolling: speeds, tick counts, the pixels each
// tick moves, the stop at the edges, driven by injected wheel notches and
// the virtual clock.
#include <cmath>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/controls/operation_list_ui.h"

namespace zt::testing {
namespace {

TEST(EaseInOutTest, Curve) {
  const struct {
    double x, y;
  } cases[] = {{0.0, 0.0}, {0.25, 0.125}, {0.49, 0.4802}, {0.5, 0.5}, {0.75, 0.875}, {1.0, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(EaseInOut(c.x), c.y, 1e-9) << c.x;
}

class SmoothScrollTest : public ControlsTest {
 protected:
  // A 200-pixel list (less its header) of 40 rows of 30 pixels.
  void SetUp() override {
    ControlsTest::SetUp();
    Open("<VerticalLayout><OperationList name='ops' height='200'/><Control/></VerticalLayout>");
    for (int i = 0; i < 40; ++i) List()->AppendNode("row " + std::to_string(i), nullptr);
    Settle();
    m_range = List()->GetScrollRange().cy;
    ASSERT_GE(m_range, 1000);
  }
  int m_range = 0;
  COperationListUI* List() { return Find<COperationListUI>("ops"); }
  int Pos() { return List()->GetScrollPos().cy; }
  void Notch(int notches) {
    const POINT pt = Centre(List());
    headless::Wheel(m_hwnd, pt.x, pt.y, notches);
  }
  // Runs the timer tick by tick until it stops; returns how far the content
  // moved on each tick (positive: towards the top).
  std::vector<int> RunTicks(int maxTicks = 100) {
    std::vector<int> moves;
    for (int i = 0; i < maxTicks && List()->GetWheelSteps() > 0; ++i) {
      const int before = Pos();
      headless::AdvanceTime(CListExUI::kWheelTimerElapse);
      Settle();
      moves.push_back(before - Pos());
    }
    return moves;
  }
};

TEST_F(SmoothScrollTest, OneNotchUpMovesByTheEasedSteps) {
  List()->SetScrollPos(SIZE{0, 500});
  Settle();
  Notch(1);
  EXPECT_EQ(List()->GetWheelSpeed(), 10);
  EXPECT_EQ(List()->GetWheelSteps(), 12u);
  EXPECT_EQ(List()->GetWheelStepsLeft(), 12u);
  EXPECT_EQ(Pos(), 500);  // nothing moves before the first tick
  const std::vector<int> moves = RunTicks();
  // The tenth tick's step truncates to 0 and stops the timer.
  EXPECT_EQ(moves, (std::vector<int>{9, 9, 8, 7, 6, 5, 3, 2, 1, 0}));
  EXPECT_EQ(Pos(), 450);
  EXPECT_EQ(List()->GetWheelSpeed(), 0);
  EXPECT_EQ(List()->GetWheelStepsLeft(), 0u);
  headless::AdvanceTime(500);
  EXPECT_EQ(Pos(), 450);
}

TEST_F(SmoothScrollTest, OneNotchDownMovesTheOtherWay) {
  Notch(-1);
  EXPECT_EQ(List()->GetWheelSpeed(), -10);
  EXPECT_EQ(RunTicks(), (std::vector<int>{-9, -9, -8, -7, -6, -5, -3, -2, -1, 0}));
  EXPECT_EQ(Pos(), 50);
}

// The wheel over the list's scrollbar scrolls the same eased way.
TEST_F(SmoothScrollTest, WheelOverTheScrollbarIsEasedToo) {
  const RECT rc = List()->GetPos();
  const POINT pt{rc.right - 2, (rc.top + rc.bottom) / 2};
  CControlUI* under = Pm().FindControl(pt);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->GetClass(), "ScrollBarUI");
  headless::Wheel(m_hwnd, pt.x, pt.y, -1);
  EXPECT_EQ(List()->GetWheelSpeed(), -10);
  EXPECT_EQ(RunTicks(), (std::vector<int>{-9, -9, -8, -7, -6, -5, -3, -2, -1, 0}));
}

TEST_F(SmoothScrollTest, AtTheTopTheFirstTickStops) {
  ASSERT_EQ(Pos(), 0);
  Notch(1);
  EXPECT_EQ(List()->GetWheelSteps(), 12u);
  EXPECT_EQ(RunTicks(), (std::vector<int>{0}));
  EXPECT_EQ(List()->GetWheelSteps(), 0u);
  EXPECT_EQ(Pos(), 0);
}

TEST_F(SmoothScrollTest, AtTheBottomTheFirstTickStops) {
  List()->SetScrollPos(SIZE{0, m_range});
  Settle();
  Notch(-1);
  EXPECT_EQ(RunTicks(), (std::vector<int>{0}));
  EXPECT_EQ(Pos(), m_range);
}

// Notches during a scroll add to the speed still pending: 10 more in the
// same direction, 16 in the opposite one; the speed stays within -100..100
// and a scroll runs at most 40 ticks.
TEST_F(SmoothScrollTest, NotchesDuringAScrollAddToThePendingSpeed) {
  List()->SetScrollPos(SIZE{0, 500});
  Settle();
  Notch(2);  // the second notch comes before any tick: pending speed 10
  EXPECT_EQ(List()->GetWheelSpeed(), 20);
  EXPECT_EQ(List()->GetWheelSteps(), 16u);  // 4 x trunc(sqrt(20))

  Notch(-1);  // opposite: pending 20 - 16
  EXPECT_EQ(List()->GetWheelSpeed(), 4);
  EXPECT_EQ(List()->GetWheelSteps(), 8u);

  // Two ticks run, then a notch adds to what is left: trunc(ease(6/8) x 4) = 3.
  headless::AdvanceTime(2 * CListExUI::kWheelTimerElapse);
  EXPECT_EQ(List()->GetWheelStepsLeft(), 6u);
  Notch(1);
  EXPECT_EQ(List()->GetWheelSpeed(), 13);

  Notch(20);
  EXPECT_EQ(List()->GetWheelSpeed(), 100);
  EXPECT_EQ(List()->GetWheelSteps(), 40u);
  Notch(-30);
  EXPECT_EQ(List()->GetWheelSpeed(), -100);
  EXPECT_EQ(List()->GetWheelSteps(), 40u);
  const std::vector<int> moves = RunTicks();
  EXPECT_LE(moves.size(), 40u);
  EXPECT_EQ(Pos(), m_range);  // the content went to the bottom and stopped there
}

}  // namespace
}  // namespace zt::testing
