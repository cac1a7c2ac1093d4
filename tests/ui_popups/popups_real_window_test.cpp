// The popups as real X windows under a window manager: a message box opened
// over its owner is centred on it, and while it is open the owner takes no
// clicks, which work again after it closes; the context menu opens
// undecorated where it was put, closes on a click elsewhere (its owner or
// another program's window) without asking for anything, and asks for its
// operation when its entry is picked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "x_session.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The program the tests drive: a window with a message box or menu over it.
const char* const kProbe = ZT_BINARY_DIR "/tests/ui_popups/zt-popups-probe";

struct Rect {
  int left, top, right, bottom;
};

class PopupRealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!m_session.Start(&reason)) GTEST_SKIP() << "no private X server: " << reason;
    if (!m_session.StartWindowManager()) GTEST_SKIP() << "openbox could not be started";
  }

  // The probe's visible windows other than `except`, waiting for one.
  std::optional<std::string> OtherWindow(const std::string& except, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      std::string out;
      if (m_session.Run(
              {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_probe.Pid())},
              &out) == 0) {
        std::istringstream lines(out);
        for (std::string id; std::getline(lines, id);) {
          if (!id.empty() && id != except) return id;
        }
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    return std::nullopt;
  }

  XSession m_session;
  ChildProcess m_probe;
};

TEST_F(PopupRealWindowTest, MessageBoxIsCentredOnItsOwnerAndModal) {
  ASSERT_TRUE(m_probe.Start({kProbe, "--title", "zt-popups-owner", "--pos", "200,150"},
                            m_session.Display()));
  ASSERT_TRUE(m_probe.WaitForLine("ready", seconds(20)));
  // The owner's first layout runs inside the box's modal loop.
  std::optional<std::string> line = m_probe.WaitForLine("control okbtn ", seconds(20));
  ASSERT_TRUE(line) << "the probe did not lay out its window";
  int okLeft = 0, okTop = 0, okRight = 0, okBottom = 0;
  std::istringstream(line->substr(14)) >> okLeft >> okTop >> okRight >> okBottom;
  const std::optional<std::string> owner = m_session.FindWindow("zt-popups-owner", seconds(10));
  ASSERT_TRUE(owner);
  const std::optional<std::string> box = OtherWindow(*owner, seconds(10));
  ASSERT_TRUE(box) << "no message box window";
  // The window manager places both windows in its own time: wait until the
  // box stands centred on the owner (checked again below), then until its
  // first frame shows the caption colour.
  std::optional<WindowGeometry> o, b;
  WaitUntil(
      [&] {
        o = m_session.Geometry(*owner);
        b = m_session.Geometry(*box);
        return o && b && b->width == 300 && b->height == 150 &&
               std::abs((b->x + b->width / 2) - (o->x + o->width / 2)) <= 2 &&
               std::abs((b->y + b->height / 2) - (o->y + o->height / 2)) <= 2;
      },
      seconds(20));
  ASSERT_TRUE(o && b);
  EXPECT_EQ(b->width, 300);
  EXPECT_EQ(b->height, 150);
  // Centres in whole pixels, at most 2 apart.
  EXPECT_LE(std::abs((b->x + b->width / 2) - (o->x + o->width / 2)), 2);
  EXPECT_LE(std::abs((b->y + b->height / 2) - (o->y + o->height / 2)), 2);

  const std::string shot = ArtifactDir() + "/popups_xvfb_message_box.png";
  ASSERT_TRUE(m_session.ScreenshotWhen(
      shot, b->x + 240, b->y + 30,
      [](unsigned rgb) {
        return std::abs(static_cast<int>((rgb >> 16) & 0xFF) - 0x2F) <= 12 &&
               std::abs(static_cast<int>(rgb & 0xFF) - 0xC4) <= 12;
      },
      seconds(20)));
  Image image;
  ASSERT_TRUE(image.Load(shot));
  // The box's caption bar is on top of the owner.
  const unsigned caption = image.Pixel(b->x + 240, b->y + 30);
  EXPECT_NEAR(static_cast<int>((caption >> 16) & 0xFF), 0x2F, 12) << std::hex << caption;
  EXPECT_NEAR(static_cast<int>(caption & 0xFF), 0xC4, 12) << std::hex << caption;

  // The owner's OK button (which ends the probe) takes no click meanwhile.
  const int ownerOkX = o->x + (okLeft + okRight) / 2;
  const int ownerOkY = o->y + (okTop + okBottom) / 2;
  m_session.Click(ownerOkX, ownerOkY);
  EXPECT_FALSE(m_probe.WaitForLine("notify click okbtn", seconds(1)))
      << "the owner took a click while the message box was open";

  // The box's own OK ends it with 1.
  m_session.Click(b->x + 150, b->y + b->height - 17);
  EXPECT_TRUE(m_probe.WaitForLine("box-result 1", seconds(10)));

  // Afterwards the owner takes clicks again: its OK ends the probe. (Once
  // the box's window is gone.)
  WaitUntil(
      [&] {
        std::string out;
        m_session.Run(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_probe.Pid())}, &out);
        return out.find(*box) == std::string::npos;
      },
      seconds(20));
  m_session.Click(ownerOkX, ownerOkY);
  EXPECT_TRUE(m_probe.WaitForLine("notify click okbtn", seconds(10)));
  EXPECT_EQ(m_probe.Wait(seconds(10)), 0);
  if (HasFailure()) {
    for (const std::string& l : m_probe.Lines()) std::printf("probe: %s\n", l.c_str());
  }
}

class PopupMenuRealWindowTest : public PopupRealWindowTest {
 protected:
  // Starts the probe with its context menu open; the owner's and the
  // menu's windows.
  void OpenMenu(const std::string& title, int x, int y) {
    ASSERT_TRUE(m_probe.Start(
        {kProbe, "--menu", "--title", title, "--pos", std::to_string(x) + "," + std::to_string(y)},
        m_session.Display()));
    ASSERT_TRUE(m_probe.WaitForLine("ready", seconds(20)));
    std::optional<std::string> line = m_probe.WaitForLine("control tabbtn ", seconds(20));
    ASSERT_TRUE(line) << "the probe did not lay out its window";
    Rect button{};
    std::istringstream(line->substr(15)) >> button.left >> button.top >> button.right >>
        button.bottom;
    std::optional<std::string> owner = m_session.FindWindow(title, seconds(10));
    ASSERT_TRUE(owner);
    m_owner = *owner;
    const std::optional<WindowGeometry> o = Steady(m_owner);
    ASSERT_TRUE(o);
    // The menu opens from a click in its owner, as a context menu does.
    m_session.Click(o->x + (button.left + button.right) / 2,
                    o->y + (button.top + button.bottom) / 2);
    ASSERT_TRUE(m_probe.WaitForLine("menu-open", seconds(10)));
    std::optional<std::string> menu = OtherWindow(m_owner, seconds(10));
    ASSERT_TRUE(menu) << "no menu window";
    m_menu = *menu;
    ASSERT_TRUE(Steady(m_menu));
  }

  // The window's geometry once two reads 100 ms apart agree (the window
  // manager has placed it), within a generous bound.
  std::optional<WindowGeometry> Steady(const std::string& window) {
    std::optional<WindowGeometry> last;
    return m_session.WaitForGeometry(
        window,
        [&](const WindowGeometry& g) {
          const bool same = last && last->x == g.x && last->y == g.y && last->width == g.width &&
                            last->height == g.height;
          last = g;
          if (!same) std::this_thread::sleep_for(milliseconds(100));
          return same;
        },
        seconds(20));
  }

  std::string m_owner, m_menu;
};

TEST_F(PopupMenuRealWindowTest, OpensUndecoratedWhereItWasPut) {
  OpenMenu("zt-popups-menu-place", 200, 150);
  const std::optional<WindowGeometry> o = m_session.Geometry(m_owner);
  const std::optional<WindowGeometry> m = m_session.Geometry(m_menu);
  ASSERT_TRUE(o && m);
  EXPECT_EQ(m->x, o->x + 100);
  EXPECT_EQ(m->y, o->y + 120);
  EXPECT_EQ(m->width, 150);
  EXPECT_EQ(m->height, 40);
  const std::string shot = ArtifactDir() + "/popups_xvfb_context_menu.png";
  ASSERT_TRUE(m_session.Screenshot(shot));
  Image image;
  ASSERT_TRUE(image.Load(shot));
  // The menu's frame and fill, with no window-manager frame around it.
  EXPECT_EQ(image.Pixel(m->x, m->y + 20) & 0xF0F0F0, 0x90A0B0u)
      << std::hex << image.Pixel(m->x, m->y + 20);
  EXPECT_EQ(image.Pixel(m->x + 4, m->y + 4) & 0xF0F0F0, 0xF0F0F0u);
}

TEST_F(PopupMenuRealWindowTest, ClickOnTheOwnerClosesItWithoutRequest) {
  OpenMenu("zt-popups-menu-owner", 200, 150);
  const std::optional<WindowGeometry> o = m_session.Geometry(m_owner);
  ASSERT_TRUE(o);
  // Plain background of the owner, away from its controls.
  m_session.Click(o->x + 300, o->y + 470);
  EXPECT_TRUE(m_probe.WaitForLine("menu-closed", seconds(10)));
  for (const std::string& l : m_probe.Lines()) EXPECT_NE(l.rfind("request", 0), 0u) << l;
}

TEST_F(PopupMenuRealWindowTest, ClickOnAnotherProgramClosesIt) {
  ChildProcess other;
  ASSERT_TRUE(other.Start({kProbe, "--plain", "--title", "zt-popups-other", "--pos", "700,500"},
                          m_session.Display()));
  ASSERT_TRUE(other.WaitForLine("ready", seconds(20)));
  ASSERT_TRUE(m_session.FindWindow("zt-popups-other", seconds(10)));
  OpenMenu("zt-popups-menu-other", 100, 100);
  m_session.Click(700 + 300, 500 + 470);
  EXPECT_TRUE(m_probe.WaitForLine("menu-closed", seconds(10)));
  for (const std::string& l : m_probe.Lines()) EXPECT_NE(l.rfind("request", 0), 0u) << l;
}

TEST_F(PopupMenuRealWindowTest, PickingTheEntryRequestsItsOperationAndCloses) {
  OpenMenu("zt-popups-menu-pick", 200, 150);
  const std::optional<WindowGeometry> m = m_session.Geometry(m_menu);
  ASSERT_TRUE(m);
  m_session.Click(m->x + 75, m->y + 19);
  EXPECT_TRUE(m_probe.WaitForLine("request 1", seconds(10)));
  EXPECT_TRUE(m_probe.WaitForLine("menu-closed", seconds(10)));
}

}  // namespace
}  // namespace zt::testing
