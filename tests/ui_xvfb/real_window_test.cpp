// The sample window as a real X window: it opens where it was put, paints its
// layout with the rounded shape, takes clicks on the right controls, and under
// a window manager moves by its caption and resizes by its border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "ui_dump_reader.h"
#include "x_session.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Rect {
  int left, top, right, bottom;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};

bool CloseTo(unsigned rgb, unsigned expected, int tolerance = 10) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF);
    const int b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: real-window tests need X";
    std::string reason;
    if (!m_session.Start(&reason)) GTEST_SKIP() << "no private X server: " << reason;
  }

  // Starts the demo at (x, y) and waits for its window and control layout.
  void OpenDemo(const std::string& title, int x, int y,
                const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = m_env;
    if (!argv.empty()) argv.insert(argv.begin(), "/usr/bin/env");
    const std::vector<std::string> demo = {ZT_BINARY_DIR "/ui/zt-ui-demo",
                                           "--trace",
                                           "--title",
                                           title,
                                           "--pos",
                                           std::to_string(x) + "," + std::to_string(y)};
    argv.insert(argv.end(), demo.begin(), demo.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_TRUE(m_demo.Start(argv, m_session.Display()));
    ASSERT_TRUE(m_demo.WaitForLine("ready", seconds(20))) << "the demo did not start";
    std::optional<std::string> id = m_session.FindWindow(title, seconds(10));
    ASSERT_TRUE(id) << "no window named " << title;
    m_window = *id;
    if (std::find(extra.begin(), extra.end(), "--skin") == extra.end()) {
      // The named controls, printed after the first layout.
      while (m_controls.count("okbtn") == 0) {
        std::optional<std::string> line = m_demo.WaitForLine("control ", seconds(10));
        ASSERT_TRUE(line) << "no control layout from the demo";
        std::istringstream in(line->substr(8));
        std::string name;
        Rect rc{};
        in >> name >> rc.left >> rc.top >> rc.right >> rc.bottom;
        m_controls[name] = rc;
      }
    }
    // Let the first frame reach the screen.
    std::this_thread::sleep_for(milliseconds(300));
  }

  WindowGeometry Geometry() {
    std::optional<WindowGeometry> g = m_session.Geometry(m_window);
    EXPECT_TRUE(g);
    return g.value_or(WindowGeometry{});
  }

  // Clicks control `name` of the demo window.
  void ClickControl(const std::string& name) {
    const WindowGeometry g = Geometry();
    const Rect rc = m_controls.at(name);
    m_session.Click(g.x + rc.cx(), g.y + rc.cy());
  }

  Image Capture(const std::string& name) {
    const std::string path = ArtifactDir() + "/" + name;
    EXPECT_TRUE(m_session.Screenshot(path)) << path;
    Image image;
    EXPECT_TRUE(image.Load(path)) << path;
    return image;
  }

  XSession m_session;
  std::vector<std::string> m_env;  // settings for the demo ("NAME=VALUE")
  ChildProcess m_demo;
  std::string m_window;
  std::map<std::string, Rect> m_controls;
};

constexpr unsigned kTitleBar = 0x2F6FC4;  // titlebar bkcolor of the sample layout

TEST_F(RealWindowTest, OpensWhereItWasPutAndPaintsItsLayout) {
  OpenDemo("zt-sample-paint", 100, 80);
  const WindowGeometry g = Geometry();
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 80);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  const Image shot = Capture("ui_xvfb_sample_window.png");
  // The title bar, past the title text.
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + 400, g.y + 32), kTitleBar))
      << std::hex << shot.Pixel(g.x + 400, g.y + 32);
  // Below the rows the list's white background.
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + 200, g.y + 300), 0xFFFFFF))
      << std::hex << shot.Pixel(g.x + 200, g.y + 300);
}

TEST_F(RealWindowTest, RoundedLayoutLosesItsCorners) {
  OpenDemo("zt-sample-round", 120, 90,
           {"--skin",
            "<Window size=\"300,200\" roundcorner=\"16,16\" caption=\"0,0,0,30\">"
            "<VerticalLayout bkcolor=\"#FF40A040\" /></Window>"});
  const WindowGeometry g = Geometry();
  const Image shot = Capture("ui_xvfb_round_window.png");
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + 150, g.y + 100), 0x40A040));
  // Outside the corner ellipses nothing of the window is shown.
  EXPECT_EQ(shot.Pixel(g.x, g.y), 0x000000u) << std::hex << shot.Pixel(g.x, g.y);
  EXPECT_EQ(shot.Pixel(g.x + g.width - 1, g.y), 0x000000u);
  EXPECT_EQ(shot.Pixel(g.x, g.y + g.height - 1), 0x000000u);
  EXPECT_EQ(shot.Pixel(g.x + g.width - 1, g.y + g.height - 1), 0x000000u);
  // Along the edges, away from the corners, the window is whole.
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + 150, g.y), 0x40A040));
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x, g.y + 100), 0x40A040));
}

TEST_F(RealWindowTest, TransparentPartsShowTheWindowBeneath) {
  // A plain red window of another program lies under each shaped window.
  struct Case {
    const char* title;
    const char* layout;
    // Window points (negative: from the right or bottom edge).
    std::vector<std::pair<int, int>> beneath;  // show the red window
    std::vector<std::pair<int, int>> own;      // show the green layout
  };
  const Case cases[] = {
      {"zt-shape-round",
       "<Window size=\"300,200\" roundcorner=\"16,16\" caption=\"0,0,0,30\">"
       "<VerticalLayout bkcolor=\"#FF40A040\" /></Window>",
       {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}, {2, 1}},
       {{150, 100}, {150, 0}, {0, 100}, {8, 8}}},
      {"zt-shape-bktrans",
       "<Window size=\"300,200\" bktrans=\"true\"><VerticalLayout>"
       "<Control float=\"true\" pos=\"50,40,250,160\" bkcolor=\"#FF40A040\" />"
       "</VerticalLayout></Window>",
       {{10, 10}, {150, 20}, {290, 190}, {49, 100}, {250, 100}},
       {{50, 40}, {150, 100}, {249, 159}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ChildProcess beneath;
    ASSERT_TRUE(beneath.Start({ZT_BINARY_DIR "/ui/zt-ui-demo", "--trace", "--title",
                               std::string(c.title) + "-beneath", "--pos", "100,70", "--skin",
                               "<Window size=\"640,480\"><VerticalLayout bkcolor=\"#FFC03030\" />"
                               "</Window>"},
                              m_session.Display()));
    ASSERT_TRUE(beneath.WaitForLine("ready", seconds(20)));
    ASSERT_TRUE(m_session.FindWindow(std::string(c.title) + "-beneath", seconds(10)));
    std::this_thread::sleep_for(milliseconds(300));
    OpenDemo(c.title, 100, 70, {"--skin", c.layout});  // right over it
    const WindowGeometry g = Geometry();
    const Image shot = Capture(std::string("ui_xvfb_") + c.title + ".png");
    auto at = [&](std::pair<int, int> p) {
      return shot.Pixel(g.x + (p.first < 0 ? g.width + p.first : p.first),
                        g.y + (p.second < 0 ? g.height + p.second : p.second));
    };
    for (auto p : c.beneath)
      EXPECT_TRUE(CloseTo(at(p), 0xC03030))
          << p.first << "," << p.second << ": " << std::hex << at(p);
    for (auto p : c.own)
      EXPECT_TRUE(CloseTo(at(p), 0x40A040))
          << p.first << "," << p.second << ": " << std::hex << at(p);
    m_demo.Stop();
    beneath.Stop();
  }
}

TEST_F(RealWindowTest, SquareLayoutKeepsItsCorners) {
  OpenDemo("zt-sample-square", 120, 90,
           {"--skin",
            "<Window size=\"300,200\" roundcorner=\"0,0\" caption=\"0,0,0,30\">"
            "<VerticalLayout bkcolor=\"#FF40A040\" /></Window>"});
  const WindowGeometry g = Geometry();
  const Image shot = Capture("ui_xvfb_square_window.png");
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + 150, g.y + 100), 0x40A040));
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x, g.y), 0x40A040)) << std::hex << shot.Pixel(g.x, g.y);
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + g.width - 1, g.y + g.height - 1), 0x40A040));
}

TEST_F(RealWindowTest, ClicksReachTheControlUnderThePointer) {
  OpenDemo("zt-sample-clicks", 60, 50);
  ClickControl("tabbtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click tabbtn", seconds(5)));
  EXPECT_TRUE(m_demo.WaitForLine("notify tabselect tabs", seconds(5)));
  ClickControl("row2");
  EXPECT_TRUE(m_demo.WaitForLine("notify itemclick row2", seconds(5)));

  // The drop-down opens below the combo; its second row is 23 pixels high.
  ClickControl("filesystem");
  EXPECT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", seconds(5)));
  std::this_thread::sleep_for(milliseconds(300));
  Capture("ui_xvfb_drop_down_open.png");
  const WindowGeometry g = Geometry();
  const Rect combo = m_controls.at("filesystem");
  m_session.Click(g.x + combo.cx(), g.y + combo.bottom + 23 + 11);
  EXPECT_TRUE(m_demo.WaitForLine("notify itemselect filesystem", seconds(5)));

  ClickControl("closebtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click closebtn", seconds(5)));
  EXPECT_EQ(m_demo.Wait(seconds(10)), 0) << "the close button did not end the demo";
  if (HasFailure()) {
    for (const std::string& line : m_demo.Lines()) std::printf("demo: %s\n", line.c_str());
  }
}

TEST_F(RealWindowTest, ALongListScrollsByDraggingItsScrollbar) {
  const std::string dump = ArtifactDir() + "/ui_xvfb_scroll_dump.txt";
  m_env = {"ZT_UI_DUMP=" + dump};
  OpenDemo("zt-sample-scroll", 60, 50, {"--rows", "60"});
  auto findControl = [](const std::vector<DumpLine>& d, const std::string& cls,
                        const std::string& name) -> std::optional<Rect> {
    for (const DumpLine& l : d) {
      if (l.kind != "control" || l.Get("class") != cls || l.Get("name") != name) continue;
      Rect rc{};
      if (l.Rect(&rc.left, &rc.top, &rc.right, &rc.bottom)) return rc;
    }
    return std::nullopt;
  };
  std::vector<DumpLine> before = WaitForDump(dump, seconds(5), [&](const auto& d) {
    return findControl(d, "ListTextElementUI", "extra59").has_value();
  });
  // The list's scrollbar: the one that is shown.
  std::optional<Rect> bar;
  for (const DumpLine& l : before) {
    Rect rc{};
    if (l.Get("class") == "ScrollBarUI" && l.Flag("visible") &&
        l.Rect(&rc.left, &rc.top, &rc.right, &rc.bottom))
      bar = rc;
  }
  ASSERT_TRUE(bar) << "no scrollbar shown beside 66 rows";
  const std::optional<Rect> last = findControl(before, "ListTextElementUI", "extra59");
  ASSERT_TRUE(last);
  EXPECT_GT(last->top, bar->bottom);

  // From the thumb at the top of the track to past the bottom of the window.
  const WindowGeometry g = Geometry();
  m_session.Drag(g.x + bar->cx(), g.y + bar->top + 8, g.x + bar->cx(), g.y + bar->bottom + 150);
  const std::vector<DumpLine> after = WaitForDump(dump, seconds(5), [&](const auto& d) {
    const std::optional<Rect> r = findControl(d, "ListTextElementUI", "extra59");
    return r && r->bottom <= bar->bottom;
  });
  const std::optional<Rect> moved = findControl(after, "ListTextElementUI", "extra59");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->bottom, bar->bottom) << "the list did not scroll to its end";
  std::this_thread::sleep_for(milliseconds(300));
  const Image shot = Capture("ui_xvfb_list_scrolled.png");
  // The thumb (scrollbar.bmp's grey) now sits at the bottom of the track.
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + bar->cx(), g.y + bar->bottom - 6), 0xB4BCC7))
      << std::hex << shot.Pixel(g.x + bar->cx(), g.y + bar->bottom - 6);
  EXPECT_TRUE(CloseTo(shot.Pixel(g.x + bar->cx(), g.y + bar->top + 6), 0xE6E9EE))
      << std::hex << shot.Pixel(g.x + bar->cx(), g.y + bar->top + 6);
}

TEST_F(RealWindowTest, KeysReachAnOpenDropDown) {
  // The drop-down is override-redirect, so no window manager gives it the
  // keyboard: the toolkit does, and Escape closes it without a change.
  const std::string dump = ArtifactDir() + "/ui_xvfb_drop_down_keys_dump.txt";
  m_env = {"ZT_UI_DUMP=" + dump};
  OpenDemo("zt-sample-dropkeys", 60, 50);
  ClickControl("filesystem");
  ASSERT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", seconds(5)));
  const std::vector<DumpLine> open = WaitForDump(dump, seconds(5), [](const auto& d) {
    const std::optional<DumpLine> w = FindWindowLine(d, "ComboWnd");
    return w && w->Flag("focus");
  });
  ASSERT_TRUE(FindWindowLine(open, "ComboWnd")) << "no drop-down with the focus";
  std::this_thread::sleep_for(milliseconds(200));
  m_session.Run({"xdotool", "key", "Escape"});
  const std::vector<DumpLine> closed = WaitForDump(
      dump, seconds(5), [](const auto& d) { return !d.empty() && !FindWindowLine(d, "ComboWnd"); });
  EXPECT_FALSE(FindWindowLine(closed, "ComboWnd")) << "Escape did not close the drop-down";
  // The window itself stays open: Escape went to the drop-down only.
  EXPECT_EQ(m_demo.Wait(milliseconds(300)), -1);
}

TEST_F(RealWindowTest, EscapeClosesTheWindow) {
  OpenDemo("zt-sample-escape", 80, 60);
  // Keys go to the window under the pointer's focus; a click on plain
  // background gives it the focus without touching a control.
  const WindowGeometry g = Geometry();
  m_session.Click(g.x + 300, g.y + 470);
  m_session.Run({"xdotool", "key", "Return"});
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(m_demo.Wait(milliseconds(100)), -1) << "Return must leave the window open";
  m_session.Run({"xdotool", "key", "Escape"});
  EXPECT_EQ(m_demo.Wait(seconds(10)), 0) << "Escape did not close the window";
}

class WindowManagerTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (IsSkipped()) return;
    if (!m_session.StartWindowManager()) GTEST_SKIP() << "openbox could not be started";
  }
};

TEST_F(WindowManagerTest, DragOnTheCaptionMovesTheWindow) {
  OpenDemo("zt-sample-move", 100, 100);
  const WindowGeometry before = Geometry();
  m_session.Drag(before.x + 300, before.y + 30, before.x + 450, before.y + 130);
  const std::optional<WindowGeometry> after = m_session.WaitForChange(m_window, before, seconds(5));
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x - before.x, 150, 12);
  EXPECT_NEAR(after->y - before.y, 100, 12);
  EXPECT_EQ(after->width, before.width);
  EXPECT_EQ(after->height, before.height);
  Capture("ui_xvfb_moved_window.png");
}

TEST_F(WindowManagerTest, DragOnTheBorderResizesTheWindow) {
  OpenDemo("zt-sample-resize", 100, 100);
  const WindowGeometry before = Geometry();
  // The bottom-right corner, inside the 4-pixel resize border.
  const int x = before.x + before.width - 2;
  const int y = before.y + before.height - 2;
  m_session.Drag(x, y, x + 80, y + 60);
  const std::optional<WindowGeometry> after = m_session.WaitForChange(m_window, before, seconds(5));
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->width - before.width, 80, 12);
  EXPECT_NEAR(after->height - before.height, 60, 12);
  EXPECT_EQ(after->x, before.x);
  EXPECT_EQ(after->y, before.y);
  Capture("ui_xvfb_resized_window.png");
}

TEST_F(WindowManagerTest, ButtonsInTheCaptionAreNotDragAreas) {
  OpenDemo("zt-sample-nodrag", 100, 100);
  const WindowGeometry before = Geometry();
  const Rect max = m_controls.at("maxbtn");
  // A press on the maximise button and a drag away: no move, no click.
  m_session.Drag(before.x + max.cx(), before.y + max.cy(), before.x + max.cx() + 100,
                 before.y + max.cy() + 100);
  std::this_thread::sleep_for(milliseconds(300));
  const WindowGeometry after = Geometry();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  // A real click on it maximises the window to the screen's work area.
  ClickControl("maxbtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click maxbtn", seconds(5)));
  const std::optional<WindowGeometry> zoomed = m_session.WaitForChange(m_window, after, seconds(5));
  ASSERT_TRUE(zoomed);
  EXPECT_GT(zoomed->width, before.width);
  EXPECT_LE(zoomed->width, 1280);
  EXPECT_LE(zoomed->height, 1024);
}

TEST_F(WindowManagerTest, DropDownClosesWhenTheUserClicksAnotherWindow) {
  // Another program's window, below ours.
  ChildProcess other;
  ASSERT_TRUE(other.Start(
      {ZT_BINARY_DIR "/ui/zt-ui-demo", "--trace", "--title", "zt-other", "--pos", "620,520"},
      m_session.Display()));
  ASSERT_TRUE(other.WaitForLine("ready", seconds(20)));
  ASSERT_TRUE(m_session.FindWindow("zt-other", seconds(10)));
  const std::string dump = ArtifactDir() + "/ui_xvfb_drop_down_dump.txt";
  m_env = {"ZT_UI_DUMP=" + dump};
  OpenDemo("zt-sample-dropdown", 40, 40);

  ClickControl("filesystem");
  ASSERT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", seconds(5)));
  const std::vector<DumpLine> open = WaitForDump(dump, seconds(5), [](const auto& d) {
    const std::optional<DumpLine> w = FindWindowLine(d, "ComboWnd");
    return w && w->Flag("visible");
  });
  const std::optional<DumpLine> drop = FindWindowLine(open, "ComboWnd");
  ASSERT_TRUE(drop) << "no drop-down window in the dump";
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(drop->Rect(&left, &top, &right, &bottom));
  // Right below the combo, unframed and unmoved: an override-redirect
  // window that the window manager leaves alone.
  const WindowGeometry g = Geometry();
  const Rect combo = m_controls.at("filesystem");
  EXPECT_EQ(left, g.x + combo.left);
  EXPECT_EQ(top, g.y + combo.bottom);
  std::this_thread::sleep_for(milliseconds(300));
  const std::optional<std::string> native =
      m_session.RootChildWithGeometry(left, top, right - left, bottom - top);
  ASSERT_TRUE(native) << "the drop-down is not a top-level X window where the toolkit put it";
  EXPECT_TRUE(m_session.IsOverrideRedirect(*native));
  Capture("ui_xvfb_drop_down_before_other_click.png");

  // A click on plain background of the other program's window.
  m_session.Click(620 + 300, 520 + 470);
  const std::vector<DumpLine> closed = WaitForDump(
      dump, seconds(5), [](const auto& d) { return !d.empty() && !FindWindowLine(d, "ComboWnd"); });
  EXPECT_FALSE(FindWindowLine(closed, "ComboWnd")) << "the drop-down stayed open";
  Capture("ui_xvfb_drop_down_after_other_click.png");
  // Closing by focus loss keeps the choice.
  bool fat32Selected = false;
  for (const DumpLine& l : closed)
    if (l.Get("name") == "fs_fat32") fat32Selected = l.Flag("selected");
  EXPECT_TRUE(fat32Selected);
  if (HasFailure()) {
    for (const std::string& line : m_demo.Lines()) std::printf("demo: %s\n", line.c_str());
  }
}

}  // namespace
}  // namespace zt::testing
