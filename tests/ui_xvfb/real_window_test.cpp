// The sample window as a real X window: it opens where it was put, paints its
// layout with the rounded shape, takes clicks on the right controls, and under
// a window manager moves by its caption and resizes by its border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "ui_dump_reader.h"
#include "x_session.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* const kDemo = ZT_BINARY_DIR "/ui/zt-ui-demo";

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

// A point of the screen and the colour it must show (within `tolerance`
// per channel; 0 for exactly).
struct Probe {
  int x, y;
  unsigned rgb;
  int tolerance = 10;
};

bool Shows(const Image& image, const std::vector<Probe>& probes) {
  for (const Probe& p : probes)
    if (!CloseTo(image.Pixel(p.x, p.y), p.rgb, p.tolerance)) return false;
  return true;
}

void ExpectShows(const Image& image, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    EXPECT_TRUE(CloseTo(image.Pixel(p.x, p.y), p.rgb, p.tolerance))
        << p.x << "," << p.y << ": " << std::hex << image.Pixel(p.x, p.y) << " instead of "
        << p.rgb;
  }
}

// Upper bounds for what takes a moment on a loaded machine; a wait ends as
// soon as its condition holds, so only a failing test waits this long.
constexpr seconds kStartBound{60};
constexpr seconds kBound{30};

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
    const std::vector<std::string> demo = {
        kDemo, "--trace", "--title", title, "--pos", std::to_string(x) + "," + std::to_string(y)};
    argv.insert(argv.end(), demo.begin(), demo.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_TRUE(m_demo.Start(argv, m_session.Display()));
    // "ready" comes once the window is mapped: under a window manager that
    // waits for the manager to map it.
    ASSERT_TRUE(m_demo.WaitForLine("ready", kStartBound))
        << "the demo did not start (demo running: " << m_demo.Alive()
        << ", window manager running: " << m_session.WindowManagerRunning() << ")";
    std::optional<std::string> id = m_session.FindWindow(title, kBound);
    ASSERT_TRUE(id) << "no window named " << title;
    m_window = *id;
    if (std::find(extra.begin(), extra.end(), "--skin") == extra.end()) {
      // The named controls, printed after the first layout.
      while (m_controls.count("okbtn") == 0) {
        std::optional<std::string> line = m_demo.WaitForLine("control ", kBound);
        ASSERT_TRUE(line) << "no control layout from the demo";
        std::istringstream in(line->substr(8));
        std::string name;
        Rect rc{};
        in >> name >> rc.left >> rc.top >> rc.right >> rc.bottom;
        m_controls[name] = rc;
      }
    }
    // Input and pictures need the window mapped where it was put; a window
    // manager may place it elsewhere first and apply the move later.
    ASSERT_TRUE(WaitUntil([&] { return m_session.IsViewable(m_window); }, kBound))
        << "the window is not mapped";
    m_session.WaitForGeometry(
        m_window, [&](const WindowGeometry& g) { return g.x == x && g.y == y; }, kBound);
  }

  // Has the demo write its control dump to the artefact `name` and returns
  // the path. A dump left there by an earlier run is removed first: read
  // before the demo's first snapshot replaces it, it would show the end
  // state of that run.
  std::string UseDump(const std::string& name) {
    std::string path = ArtifactDir() + "/" + name;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + ".part", ignored);
    m_env = {"ZT_UI_DUMP=" + path};
    return path;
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

  // Captures the screen until the picture satisfies `done` (a frame painted
  // and presented takes a moment) or the time is up; the last picture,
  // which is also the artefact `name`.
  Image CaptureWhen(const std::string& name, const std::function<bool(const Image&)>& done,
                    milliseconds timeout = kBound) {
    const std::string path = ArtifactDir() + "/" + name;
    Image image;
    EXPECT_TRUE(m_session.ScreenshotUntil(path, done, timeout, &image)) << path;
    return image;
  }

  // The top-level X window at the rectangle a dump gives for a window of
  // ours (the toolkit's pop-ups are never framed), waiting for it.
  std::optional<std::string> NativeWindowOf(const DumpLine& window) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!window.Rect(&left, &top, &right, &bottom)) return std::nullopt;
    std::optional<std::string> native;
    WaitUntil(
        [&] {
          native = m_session.RootChildWithGeometry(left, top, right - left, bottom - top);
          return native && m_session.IsViewable(*native);
        },
        kBound);
    return native;
  }

  // Captures until every probe shows its colour, then checks each of them.
  Image CaptureShowing(const std::string& name, const std::vector<Probe>& probes) {
    Image image = CaptureWhen(name, [&](const Image& shot) { return Shows(shot, probes); });
    ExpectShows(image, probes);
    return image;
  }

  // The demo has handled every input sent so far, and is still open: a
  // click on a list row, whose notification comes after all earlier input.
  void ExpectStillOpenAfterEarlierInput() {
    ClickControl("row2");
    EXPECT_TRUE(m_demo.WaitForLine("notify itemclick row2", kBound))
        << "the demo did not take a click after the earlier input";
    EXPECT_TRUE(m_demo.Alive());
  }

  XSession m_session;
  std::vector<std::string> m_env;  // settings for the demo ("NAME=VALUE")
  ChildProcess m_demo;
  std::string m_window;
  std::map<std::string, Rect> m_controls;
};

constexpr unsigned kTitleBar = 0x2F6FC4;     // titlebar bkcolor of the sample layout
constexpr unsigned kSelectedRow = 0xC9DCF4;  // the combo's itemselectedbkcolor

TEST_F(RealWindowTest, OpensWhereItWasPutAndPaintsItsLayout) {
  OpenDemo("zt-sample-paint", 100, 80);
  const WindowGeometry g = Geometry();
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 80);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  CaptureShowing("ui_xvfb_sample_window.png",
                 {
                     {g.x + 400, g.y + 32, kTitleBar},  // the title bar, past the title text
                     {g.x + 200, g.y + 300, 0xFFFFFF},  // below the rows the list's background
                 });
}

TEST_F(RealWindowTest, RoundedLayoutLosesItsCorners) {
  OpenDemo("zt-sample-round", 120, 90,
           {"--skin",
            "<Window size=\"300,200\" roundcorner=\"16,16\" caption=\"0,0,0,30\">"
            "<VerticalLayout bkcolor=\"#FF40A040\" /></Window>"});
  const WindowGeometry g = Geometry();
  const int right = g.x + g.width - 1, bottom = g.y + g.height - 1;
  CaptureShowing("ui_xvfb_round_window.png",
                 {
                     {g.x + 150, g.y + 100, 0x40A040},
                     // Outside the corner ellipses nothing of the window is shown.
                     {g.x, g.y, 0x000000, 0},
                     {right, g.y, 0x000000, 0},
                     {g.x, bottom, 0x000000, 0},
                     {right, bottom, 0x000000, 0},
                     // Along the edges, away from the corners, the window is whole.
                     {g.x + 150, g.y, 0x40A040},
                     {g.x, g.y + 100, 0x40A040},
                 });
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
  // A red window the shaped one opens over.
  const char* const redSkin =
      "<Window size=\"640,480\"><VerticalLayout bkcolor=\"#FFC03030\" /></Window>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ChildProcess beneath;
    ASSERT_TRUE(beneath.Start({kDemo, "--trace", "--title", std::string(c.title) + "-beneath",
                               "--pos", "100,70", "--skin", redSkin},
                              m_session.Display()));
    ASSERT_TRUE(beneath.WaitForLine("ready", kStartBound));
    ASSERT_TRUE(m_session.FindWindow(std::string(c.title) + "-beneath", kBound));
    // The red window painted before the shaped one opens over it.
    CaptureShowing(std::string("ui_xvfb_") + c.title + "_beneath.png",
                   {{100 + 320, 70 + 240, 0xC03030}});
    OpenDemo(c.title, 100, 70, {"--skin", c.layout});  // right over it
    const WindowGeometry g = Geometry();
    std::vector<Probe> probes;
    auto at = [&](std::pair<int, int> p, unsigned rgb) {
      probes.push_back(Probe{g.x + (p.first < 0 ? g.width + p.first : p.first),
                             g.y + (p.second < 0 ? g.height + p.second : p.second), rgb});
    };
    for (auto p : c.beneath) at(p, 0xC03030);
    for (auto p : c.own) at(p, 0x40A040);
    CaptureShowing(std::string("ui_xvfb_") + c.title + ".png", probes);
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
  CaptureShowing("ui_xvfb_square_window.png", {
                                                  {g.x + 150, g.y + 100, 0x40A040},
                                                  {g.x, g.y, 0x40A040},
                                                  {g.x + g.width - 1, g.y + g.height - 1, 0x40A040},
                                              });
}

TEST_F(RealWindowTest, ClicksReachTheControlUnderThePointer) {
  OpenDemo("zt-sample-clicks", 60, 50);
  ClickControl("tabbtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click tabbtn", kBound));
  EXPECT_TRUE(m_demo.WaitForLine("notify tabselect tabs", kBound));
  ClickControl("row2");
  EXPECT_TRUE(m_demo.WaitForLine("notify itemclick row2", kBound));

  // The drop-down opens below the combo; its rows are 23 pixels high, the
  // first (FAT32, the choice) in the selected colour.
  ClickControl("filesystem");
  EXPECT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", kBound));
  const WindowGeometry g = Geometry();
  const Rect combo = m_controls.at("filesystem");
  CaptureShowing("ui_xvfb_drop_down_open.png",
                 {{g.x + combo.right - 8, g.y + combo.bottom + 1 + 11, kSelectedRow}});
  m_session.Click(g.x + combo.cx(), g.y + combo.bottom + 23 + 11);
  EXPECT_TRUE(m_demo.WaitForLine("notify itemselect filesystem", kBound));

  ClickControl("closebtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click closebtn", kBound));
  EXPECT_EQ(m_demo.Wait(kBound), 0) << "the close button did not end the demo";
  if (HasFailure()) {
    for (const std::string& line : m_demo.Lines()) std::printf("demo: %s\n", line.c_str());
  }
}

TEST_F(RealWindowTest, ALongListScrollsByDraggingItsScrollbar) {
  const std::string dump = UseDump("ui_xvfb_scroll_dump.txt");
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
  std::vector<DumpLine> before = WaitForDump(dump, kBound, [&](const auto& d) {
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

  // From the thumb at the top of the track to past the bottom of the
  // window, held there until the list has followed, then let go.
  auto atEnd = [&](const std::vector<DumpLine>& d) {
    const std::optional<Rect> r = findControl(d, "ListTextElementUI", "extra59");
    return r && r->bottom <= bar->bottom;
  };
  const WindowGeometry g = Geometry();
  m_session.DragUntil(
      g.x + bar->cx(), g.y + bar->top + 8, g.x + bar->cx(), g.y + bar->bottom + 150,
      [&] { return atEnd(ReadDumpFile(dump)); }, kBound);
  // The list stays where the thumb was let go: once a click on a row (one
  // of the last ones now, where row2 was) has come through, the release
  // before it has too.
  ClickControl("row2");
  ASSERT_TRUE(m_demo.WaitForLine("notify itemclick extra", kBound)) << "the release was not seen";
  const std::vector<DumpLine> after = WaitForDump(dump, kBound, atEnd);
  const std::optional<Rect> moved = findControl(after, "ListTextElementUI", "extra59");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->bottom, bar->bottom) << "the list did not scroll to its end";
  // The thumb (scrollbar.bmp's grey) now sits at the bottom of the track.
  CaptureShowing("ui_xvfb_list_scrolled.png",
                 {
                     {g.x + bar->cx(), g.y + bar->bottom - 6, 0xB4BCC7},
                     {g.x + bar->cx(), g.y + bar->top + 6, 0xE6E9EE},
                 });
}

TEST_F(RealWindowTest, KeysReachAnOpenDropDown) {
  // The drop-down is override-redirect, so no window manager gives it the
  // keyboard: the toolkit does, and Escape closes it without a change.
  const std::string dump = UseDump("ui_xvfb_drop_down_keys_dump.txt");
  OpenDemo("zt-sample-dropkeys", 60, 50);
  ClickControl("filesystem");
  ASSERT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", kBound));
  const std::vector<DumpLine> open = WaitForDump(dump, kBound, [](const auto& d) {
    const std::optional<DumpLine> w = FindWindowLine(d, "ComboWnd");
    return w && w->Flag("focus");
  });
  const std::optional<DumpLine> drop = FindWindowLine(open, "ComboWnd");
  ASSERT_TRUE(drop && drop->Flag("focus")) << "no drop-down with the focus";
  // The X server sends the key to the window it gave the keyboard to.
  const std::optional<std::string> native = NativeWindowOf(*drop);
  ASSERT_TRUE(native) << "the drop-down is not a top-level X window where the toolkit put it";
  EXPECT_TRUE(WaitUntil([&] { return m_session.FocusedWindow() == native; }, kBound))
      << "the X server did not give the drop-down the keyboard";
  m_session.Run({"xdotool", "key", "Escape"});
  const std::vector<DumpLine> closed = WaitForDump(
      dump, kBound, [](const auto& d) { return !d.empty() && !FindWindowLine(d, "ComboWnd"); });
  EXPECT_FALSE(FindWindowLine(closed, "ComboWnd")) << "Escape did not close the drop-down";
  // The window itself stays open: Escape went to the drop-down only.
  ExpectStillOpenAfterEarlierInput();
}

TEST_F(RealWindowTest, EscapeClosesTheWindow) {
  OpenDemo("zt-sample-escape", 80, 60);
  // Keys go to the window under the pointer's focus; a click on plain
  // background gives it the focus without touching a control.
  const WindowGeometry g = Geometry();
  m_session.Click(g.x + 300, g.y + 470);
  m_session.Run({"xdotool", "key", "Return"});
  // Return must leave the window open.
  ExpectStillOpenAfterEarlierInput();
  m_session.Run({"xdotool", "key", "Escape"});
  EXPECT_EQ(m_demo.Wait(kBound), 0) << "Escape did not close the window";
}

class WindowManagerTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (IsSkipped()) return;
    if (!m_session.StartWindowManager()) GTEST_SKIP() << "openbox could not be started";
  }
};

// The window manager takes over a drag on the caption or the border once
// the program has asked it to; the pointer is held at the end until the
// window got there (motion it saw before taking over does not count).
TEST_F(WindowManagerTest, DragOnTheCaptionMovesTheWindow) {
  OpenDemo("zt-sample-move", 100, 100);
  const WindowGeometry before = Geometry();
  auto moved = [&](const WindowGeometry& g) {
    return std::abs(g.x - before.x - 150) <= 12 && std::abs(g.y - before.y - 100) <= 12;
  };
  m_session.DragUntil(
      before.x + 300, before.y + 30, before.x + 450, before.y + 130,
      [&] {
        const std::optional<WindowGeometry> g = m_session.Geometry(m_window);
        return g && moved(*g);
      },
      kBound);
  const std::optional<WindowGeometry> after = m_session.WaitForGeometry(m_window, moved, kBound);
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
  auto resized = [&](const WindowGeometry& g) {
    return std::abs(g.width - before.width - 80) <= 12 &&
           std::abs(g.height - before.height - 60) <= 12;
  };
  m_session.DragUntil(
      x, y, x + 80, y + 60,
      [&] {
        const std::optional<WindowGeometry> g = m_session.Geometry(m_window);
        return g && resized(*g);
      },
      kBound);
  const std::optional<WindowGeometry> after = m_session.WaitForGeometry(m_window, resized, kBound);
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
  // A click on a row comes through only after the drag did. Had the drag
  // started a move, the window manager would have the pointer now and
  // take the click, or the window would have followed the pointer.
  ExpectStillOpenAfterEarlierInput();
  const WindowGeometry after = Geometry();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  for (const std::string& line : m_demo.Lines())
    EXPECT_NE(line, "notify click maxbtn") << "the drag away clicked the button";
  // A real click on it maximises the window to the screen's work area.
  ClickControl("maxbtn");
  EXPECT_TRUE(m_demo.WaitForLine("notify click maxbtn", kBound));
  const std::optional<WindowGeometry> zoomed = m_session.WaitForGeometry(
      m_window, [&](const WindowGeometry& g) { return g.width > before.width; }, kBound);
  ASSERT_TRUE(zoomed);
  EXPECT_GT(zoomed->width, before.width);
  EXPECT_LE(zoomed->width, 1280);
  EXPECT_LE(zoomed->height, 1024);
}

TEST_F(WindowManagerTest, DropDownClosesWhenTheUserClicksAnotherWindow) {
  // Another program's window, below ours.
  ChildProcess other;
  ASSERT_TRUE(other.Start({kDemo, "--trace", "--title", "zt-other", "--pos", "620,520"},
                          m_session.Display()));
  ASSERT_TRUE(other.WaitForLine("ready", kStartBound));
  const std::optional<std::string> otherWindow = m_session.FindWindow("zt-other", kBound);
  ASSERT_TRUE(otherWindow);
  // Where the click below lands, once the window manager has put it there.
  const std::optional<WindowGeometry> placed = m_session.WaitForGeometry(
      *otherWindow, [](const WindowGeometry& o) { return o.x == 620 && o.y == 520; }, kBound);
  ASSERT_TRUE(placed && placed->x == 620 && placed->y == 520) << "the other window is elsewhere";
  const std::string dump = UseDump("ui_xvfb_drop_down_dump.txt");
  OpenDemo("zt-sample-dropdown", 40, 40);

  ClickControl("filesystem");
  ASSERT_TRUE(m_demo.WaitForLine("notify dropdown filesystem", kBound));
  const std::vector<DumpLine> open = WaitForDump(dump, kBound, [](const auto& d) {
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
  const std::optional<std::string> native = NativeWindowOf(*drop);
  ASSERT_TRUE(native) << "the drop-down is not a top-level X window where the toolkit put it";
  EXPECT_TRUE(m_session.IsOverrideRedirect(*native));
  // Its first row, the choice, in the selected colour.
  const Probe choice{right - 8, top + 1 + 11, kSelectedRow};
  CaptureShowing("ui_xvfb_drop_down_before_other_click.png", {choice});

  // A click on plain background of the other program's window.
  m_session.Click(620 + 300, 520 + 470);
  const std::vector<DumpLine> closed = WaitForDump(
      dump, kBound, [](const auto& d) { return !d.empty() && !FindWindowLine(d, "ComboWnd"); });
  EXPECT_FALSE(FindWindowLine(closed, "ComboWnd")) << "the drop-down stayed open";
  CaptureWhen("ui_xvfb_drop_down_after_other_click.png",
              [&](const Image& shot) { return !Shows(shot, {choice}); });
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
