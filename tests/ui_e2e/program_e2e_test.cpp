// diskformatter itself under a private X server with a window manager, on
// the demo disks of diskformatter-cli: a format to NTFS and a create in a
// gap done with the mouse and checked with blkid, sfdisk and fsck.fat, a
// failing format's message box, the second copy's "is running" box, and
// Alt+F4. Every window and control is found through the program's control
// dump; screenshots go to the artefact folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"
#include "ui_dump_reader.h"
#include "x_session.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* const kProgram = ZT_BINARY_DIR "/ui/diskformatter";
const char* const kCli = ZT_BINARY_DIR "/cli/diskformatter-cli";

// Upper bounds for what takes a moment on a loaded machine; a wait ends as
// soon as its condition holds, so only a failing test waits this long.
constexpr seconds kBound{60};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};

class ProgramE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: real-window tests need X";
    std::string reason;
    if (!m_session.Start(&reason)) GTEST_SKIP() << "no private X server: " << reason;
    if (!m_session.StartWindowManager()) GTEST_SKIP() << "openbox does not start";
    std::string out;
    ASSERT_EQ(test::RunTool({kCli, "demo", m_dir.path()}, "", &out), 0) << out;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("--disk=", 0) == 0) m_disks.push_back(line);
    }
    ASSERT_EQ(m_disks.size(), 3u);
    m_image0 = m_disks[0].substr(7);
  }

  // The program's environment: a private runtime, settings and letter
  // folder, and its control dump in `dump`.
  std::vector<std::string> Command(const std::string& dump) const {
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "XDG_RUNTIME_DIR=" + m_dir.path(),
                                     "XDG_CONFIG_HOME=" + m_dir.path(),
                                     "DISKFORMATTER_LETTER_ROOT=" + m_dir.File("letters"),
                                     "ZT_UI_DUMP=" + dump,
                                     kProgram};
    argv.insert(argv.end(), m_disks.begin(), m_disks.end());
    return argv;
  }

  void StartProgram() {
    m_dump = m_dir.File("dump.txt");
    ASSERT_TRUE(m_program.Start(Command(m_dump), m_session.Display()));
    const auto d = Wait([&](const std::vector<DumpLine>& d) {
      const auto w = FindWindowLine(d, "ZelvaranFormatter");
      return w && w->Flag("visible") && RowIn(d, "* DEMOFAT32").has_value() &&
             OnScreen(d, "ZelvaranFormatter", m_program.Pid());
    });
    ASSERT_TRUE(FindWindowLine(d, "ZelvaranFormatter")) << "the main window did not open";
    ASSERT_TRUE(OnScreen(d, "ZelvaranFormatter", m_program.Pid()))
        << "the main window is not on the screen where the program put it";
  }

  std::vector<DumpLine> Wait(const std::function<bool(const std::vector<DumpLine>&)>& done,
                             seconds timeout = kBound) {
    return WaitForDump(m_dump, timeout, done);
  }

  // Whether the X server shows the window of class `cls` of the dump where
  // the dump has it: the program learns where a window manager put a
  // window only afterwards, and a click meant for a control must wait
  // until both agree.
  bool OnScreen(const std::vector<DumpLine>& d, const std::string& cls, pid_t pid) {
    const std::optional<DumpLine> w = FindWindowLine(d, cls);
    Box b;
    if (!w || !w->Rect(&b.left, &b.top, &b.right, &b.bottom)) return false;
    return !m_session
                .WindowsOfProcessAt(
                    pid, WindowGeometry{b.left, b.top, b.right - b.left, b.bottom - b.top})
                .empty();
  }

  // The line of the disk-list row whose first column is `text`.
  static std::optional<DumpLine> RowIn(const std::vector<DumpLine>& d, const std::string& text) {
    for (const DumpLine& l : d) {
      if (l.kind == "control" && l.Get("class") == "ListTextElementUI" && l.Get("text") == text) {
        return l;
      }
    }
    return std::nullopt;
  }
  // A control of the window of class `cls`, by name or (name empty) by its
  // text: the whole text, or a part of it when it starts with "~"; its
  // rectangle in screen coordinates.
  static std::optional<Box> Find(const std::vector<DumpLine>& d, const std::string& cls,
                                 const std::string& name, const std::string& text = "") {
    const std::optional<DumpLine> w = FindWindowLine(d, cls);
    if (!w) return std::nullopt;
    Box win;
    w->Rect(&win.left, &win.top, &win.right, &win.bottom);
    for (const DumpLine& l : d) {
      if (l.kind != "control" || l.hwnd != w->hwnd || !l.Flag("visible")) continue;
      bool match = l.Get("name") == name;
      if (name.empty()) {
        const std::string& t = l.Get("text");
        match = text.rfind("~", 0) == 0 ? t.find(text.substr(1)) != std::string::npos
                                        : !text.empty() && t == text;
      }
      if (!match) continue;
      Box b;
      l.Rect(&b.left, &b.top, &b.right, &b.bottom);
      const Box screen{win.left + b.left, win.top + b.top, win.left + b.right, win.top + b.bottom};
      // Rows scrolled out of a list are not there to be clicked.
      if (screen.cy() < win.top || screen.cy() >= win.bottom) continue;
      return screen;
    }
    return std::nullopt;
  }
  // The control once the dump shows it and its window is on the screen.
  std::optional<Box> WaitFor(const std::string& cls, const std::string& name,
                             const std::string& text = "") {
    const auto d = Wait([&](const auto& d) {
      return Find(d, cls, name, text).has_value() && OnScreen(d, cls, m_program.Pid());
    });
    return Find(d, cls, name, text);
  }
  // What comes of a click the caller waits for in the dump.
  void ClickAt(const std::optional<Box>& b, int button = 1) {
    ASSERT_TRUE(b);
    m_session.MoveTo(b->cx(), b->cy());
    m_session.Run({"xdotool", "click", std::to_string(button)});
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    m_session.Run(argv);
  }
  void Type(const std::string& text) { m_session.Run({"xdotool", "type", "--delay", "30", text}); }
  // Empties the focused field (caret to the end, then back over it).
  void ClearField() {
    Keys({"End"});
    std::vector<std::string> back(16, "BackSpace");
    Keys(back);
  }
  // Opens the drop-down `list` of the dialog and picks the entry whose text
  // holds `text`: with a click when it is in sight, else with the arrow keys
  // and Return.
  void Choose(const std::string& list, const std::string& text) {
    ClickAt(WaitFor("UIPopUpWnd", list));
    const auto open = Wait([&](const auto& d) {
      return FindWindowLine(d, "ComboWnd").has_value() && OnScreen(d, "ComboWnd", m_program.Pid());
    });
    ASSERT_TRUE(FindWindowLine(open, "ComboWnd")) << "the drop-down of " << list << " did not open";
    if (const std::optional<Box> entry = Find(open, "ComboWnd", "", "~" + text)) {
      ClickAt(entry);
    } else {
      StepWithDown(list, text);
      Keys({"Return"});
    }
    const auto closed = Wait([](const auto& d) { return !FindWindowLine(d, "ComboWnd"); });
    ASSERT_FALSE(FindWindowLine(closed, "ComboWnd")) << "the drop-down of " << list << " stayed";
  }
  // The text of the control `list` in the dump; nullopt when it is not there.
  static std::optional<std::string> TextOf(const std::vector<DumpLine>& d,
                                           const std::string& list) {
    for (const DumpLine& l : d) {
      if (l.Get("name") == list) return l.Get("text");
    }
    return std::nullopt;
  }
  // Presses Down until the text of `list` holds `text`, each time waiting
  // for the program to show the step before the next (pressing ahead of it
  // would step past the entry).
  void StepWithDown(const std::string& list, const std::string& text) {
    auto chosen = [&](const std::vector<DumpLine>& d) {
      const std::optional<std::string> t = TextOf(d, list);
      return t && t->find(text) != std::string::npos;
    };
    std::vector<DumpLine> d = ReadDumpFile(m_dump);
    for (int i = 0; i < 40 && !chosen(d); ++i) {
      const std::optional<std::string> before = TextOf(d, list);
      Keys({"Down"});
      d = Wait([&](const auto& now) { return TextOf(now, list) != before; });
      ASSERT_NE(TextOf(d, list), before) << list << " did not step from " << before.value_or("");
    }
    ASSERT_TRUE(chosen(d)) << list << " never showed " << text;
  }
  // Steps the focused, closed drop-down `list` of the dialog with the Down
  // key until its text holds `text`.
  void ChooseWithKeys(const std::string& list, const std::string& text) {
    StepWithDown(list, text);
  }
  // Captures the screen as it is now: the callers wait in the dump for
  // what is to be seen, and the program writes its dump only after it has
  // painted and presented every window.
  void Capture(const std::string& name) { m_session.Screenshot(ArtifactDir() + "/" + name); }
  void TearDown() override {
    if (m_program.Running()) m_program.Stop();
  }

  XSession m_session;
  test::TempDir m_dir;
  std::vector<std::string> m_disks;
  std::string m_image0;
  std::string m_dump;
  ChildProcess m_program;
};

TEST_F(ProgramE2eTest, FormatToNtfsWithTheMouse) {
  StartProgram();
  Capture("ui_e2e_main_window.png");
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  ClickAt(WaitFor("ZelvaranFormatter", "", "~Format partition"));
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the format dialog did not open";
  Choose("file_system", "NTFS");
  ClickAt(WaitFor("UIPopUpWnd", "partition_label"));
  ClearField();
  Type("RENEWED");
  const auto typed = Wait([](const auto& d) { return TextOf(d, "partition_label") == "RENEWED"; });
  ASSERT_EQ(TextOf(typed, "partition_label"), "RENEWED");
  Capture("ui_e2e_format_dialog.png");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto after = Wait(
      [](const auto& d) {
        return !FindWindowLine(d, "UIPopUpWnd") && RowIn(d, "* RENEWED").has_value();
      },
      kBound);
  ASSERT_TRUE(RowIn(after, "* RENEWED")) << "the list was not reloaded with the new label";
  EXPECT_FALSE(FindWindowLine(after, "UIMessageBox")) << "an error box is open";
  // blkid and the command line see NTFS there.
  std::string json;
  ASSERT_EQ(test::RunTool({kCli, m_disks[0], "list", "--json"}, "", &json), 0);
  const size_t at = json.find("\"RENEWED\"");
  ASSERT_NE(at, std::string::npos) << json;
  EXPECT_NE(json.find("\"NTFS\"", at), std::string::npos);
  const size_t start = json.rfind("\"start\":", at);
  const uint64_t sector = std::stoull(json.substr(start + 8));
  std::string type;
  ASSERT_EQ(test::RunTool({"blkid", "-p", "-O", std::to_string(sector * 512), "-o", "value", "-s",
                           "TYPE", m_image0},
                          "", &type),
            0);
  EXPECT_EQ(type, "ntfs\n");
  Capture("ui_e2e_after_format.png");
}

// exFAT is offered after FAT32 and NTFS; chosen there, the partition holds
// an exFAT volume with the typed label, listed as exFAT.
TEST_F(ProgramE2eTest, FormatToExfatWithTheMouse) {
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  ClickAt(WaitFor("ZelvaranFormatter", "", "~Format partition"));
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the format dialog did not open";
  Choose("file_system", "exFAT");
  ClickAt(WaitFor("UIPopUpWnd", "partition_label"));
  ClearField();
  Type("CARD");
  const auto typed = Wait([](const auto& d) { return TextOf(d, "partition_label") == "CARD"; });
  ASSERT_EQ(TextOf(typed, "partition_label"), "CARD");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto after = Wait(
      [](const auto& d) {
        return !FindWindowLine(d, "UIPopUpWnd") && RowIn(d, "* CARD").has_value();
      },
      kBound);
  ASSERT_TRUE(RowIn(after, "* CARD")) << "the list was not reloaded with the new label";
  EXPECT_FALSE(FindWindowLine(after, "UIMessageBox")) << "an error box is open";
  std::string json;
  ASSERT_EQ(test::RunTool({kCli, m_disks[0], "list", "--json"}, "", &json), 0);
  const size_t at = json.find("\"CARD\"");
  ASSERT_NE(at, std::string::npos) << json;
  EXPECT_NE(json.find("\"exFAT\"", at), std::string::npos);
  const size_t start = json.rfind("\"start\":", at);
  const uint64_t sector = std::stoull(json.substr(start + 8));
  std::string type;
  ASSERT_EQ(test::RunTool({"blkid", "-p", "-O", std::to_string(sector * 512), "-o", "value", "-s",
                           "TYPE", m_image0},
                          "", &type),
            0);
  EXPECT_EQ(type, "exfat\n");
}

// A drop-down opened from the keyboard and closed with Return, over and
// over: its window is destroyed while requests about it (focus, raise,
// shape) may still be on their way to the X server, whose BadWindow answer
// must not end the program.
TEST_F(ProgramE2eTest, DropDownOpenedAndClosedWithReturnManyTimes) {
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  ClickAt(WaitFor("ZelvaranFormatter", "", "~Format partition"));
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the format dialog did not open";
  // The click opens the list and gives the combo the focus.
  ClickAt(WaitFor("UIPopUpWnd", "file_system"));
  auto open = [](const auto& d) { return FindWindowLine(d, "ComboWnd").has_value(); };
  auto closed = [](const auto& d) { return !FindWindowLine(d, "ComboWnd").has_value(); };
  ASSERT_TRUE(open(Wait(open, kBound))) << "the drop-down did not open";
  Keys({"Return"});
  ASSERT_TRUE(closed(Wait(closed, kBound)));
  for (int i = 0; i < 25; ++i) {
    Keys({"F4"});
    ASSERT_TRUE(open(Wait(open, kBound))) << "round " << i << ": the drop-down did not open";
    Keys({"Return"});
    ASSERT_TRUE(closed(Wait(closed, kBound))) << "round " << i << ": it did not close";
    ASSERT_TRUE(m_program.Alive()) << "round " << i;
  }
  // Opened and closed without waiting for the dump in between as well.
  for (int i = 0; i < 25; ++i) Keys({"F4", "Return"});
  ASSERT_TRUE(closed(Wait(closed, kBound)));
  EXPECT_TRUE(m_program.Alive());
  EXPECT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the dialog is gone";
}

TEST_F(ProgramE2eTest, CreateInAGapFromTheContextMenu) {
  const std::vector<test::ToolPartition> before = test::SfdiskDump(m_image0);
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "*"), 3);  // the first gap: disk 1's
  ASSERT_TRUE(WaitFor("MenuWnd", "CreatePartition")) << "no context menu";
  Capture("ui_e2e_context_menu.png");
  ClickAt(WaitFor("MenuWnd", "CreatePartition"));
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "partition_size")) << "the create dialog did not open";
  ClickAt(WaitFor("UIPopUpWnd", "partition_size"));
  ClearField();
  Type("64");
  ClickAt(WaitFor("UIPopUpWnd", "partition_label"));  // leaving the field applies the number
  ClearField();
  Type("NEWFAT");
  // Tab walks to the drive letter past "Create As:"; the arrow keys step
  // the closed list to its last entry, no letter.
  Keys({"Tab", "Tab"});
  ChooseWithKeys("driver_letter", "*");
  Capture("ui_e2e_create_dialog.png");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto after = Wait(
      [](const auto& d) {
        return !FindWindowLine(d, "UIPopUpWnd") && RowIn(d, "* NEWFAT").has_value();
      },
      kBound);
  ASSERT_TRUE(RowIn(after, "* NEWFAT")) << "the new partition is not listed";
  const std::vector<test::ToolPartition> now = test::SfdiskDump(m_image0);
  const test::ToolPartition* added = nullptr;
  for (const test::ToolPartition& a : now) {
    bool known = false;
    for (const test::ToolPartition& b : before) known |= a.start == b.start && a.size == b.size;
    if (!known && a.type != 0x05 && a.type != 0x0F) added = &a;
  }
  ASSERT_NE(added, nullptr) << "sfdisk shows no new partition";
  EXPECT_TRUE(added->size == 64u * 2048 || added->size == 64u * 2048 - 63) << added->size;
  const std::string volume = m_dir.File("new.vol");
  ASSERT_TRUE(test::ExtractVolume(m_image0, added->start, added->size, 512, volume));
  std::string report;
  EXPECT_TRUE(test::FsckFatClean(volume, &report)) << report;
}

TEST_F(ProgramE2eTest, FailingFormatShowsItsMessage) {
  ASSERT_EQ(chmod(m_image0.c_str(), 0444), 0);
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  ClickAt(WaitFor("ZelvaranFormatter", "", "~Format partition"));
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto d = Wait([](const auto& d) { return FindWindowLine(d, "UIMessageBox").has_value(); });
  ASSERT_TRUE(FindWindowLine(d, "UIMessageBox")) << "no message box";
  std::string title, message;
  const std::optional<DumpLine> box = FindWindowLine(d, "UIMessageBox");
  for (const DumpLine& l : d) {
    if (l.hwnd != box->hwnd) continue;
    if (l.Get("name") == "title") title = l.Get("text");
    if (l.Get("name") == "message") message = l.Get("text");
  }
  EXPECT_EQ(title, "Format Partition");
  EXPECT_EQ(message, "The current disk is write-protected");
  Capture("ui_e2e_message_box.png");
  ClickAt(WaitFor("UIMessageBox", "okbtn"));
  const auto closed = Wait([](const auto& d) { return !FindWindowLine(d, "UIMessageBox"); });
  EXPECT_FALSE(FindWindowLine(closed, "UIMessageBox"));
  EXPECT_TRUE(m_program.Alive());
  chmod(m_image0.c_str(), 0644);
}

TEST_F(ProgramE2eTest, SecondCopyShowsItIsRunningAndEnds) {
  StartProgram();
  const std::string dump2 = m_dir.File("dump2.txt");
  ChildProcess second;
  ASSERT_TRUE(second.Start(Command(dump2), m_session.Display()));
  const auto d = WaitForDump(dump2, kBound, [&](const auto& d) {
    return FindWindowLine(d, "UIMessageBox").has_value() &&
           OnScreen(d, "UIMessageBox", second.Pid());
  });
  const std::optional<DumpLine> box = FindWindowLine(d, "UIMessageBox");
  ASSERT_TRUE(box) << "the second copy shows no box";
  EXPECT_FALSE(FindWindowLine(d, "ZelvaranFormatter"));
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_TRUE(box->Rect(&l, &t, &r, &b));
  EXPECT_EQ(r - l, 300);
  EXPECT_EQ(b - t, 120);
  std::string title, message;
  for (const DumpLine& line : d) {
    if (line.hwnd != box->hwnd) continue;
    if (line.Get("name") == "title") title = line.Get("text");
    if (line.Get("name") == "message") message = line.Get("text");
  }
  EXPECT_EQ(title, "Error Message");
  EXPECT_EQ(message, "Zelvaran Tessaly is running!");
  Capture("ui_e2e_already_running.png");
  const std::optional<Box> ok = Find(d, "UIMessageBox", "okbtn");
  ClickAt(ok);
  EXPECT_EQ(second.Wait(kBound), 0);
  EXPECT_TRUE(m_program.Alive());
}

// The AutoPlay switch in the program's settings file: "1" while it runs.
std::string AutoPlayValue(const std::string& configHome) {
  std::ifstream in(configHome + "/diskformatter/settings.ini");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("DisableAutoplay=", 0) == 0) return line.substr(16);
  }
  return "<none>";
}

TEST_F(ProgramE2eTest, AltF4EndsTheProgramWithExitCodeZero) {
  StartProgram();
  EXPECT_EQ(AutoPlayValue(m_dir.path()), "1");
  // Escape does nothing in the main window: a click on a row after it
  // still selects the row.
  ClickAt(WaitFor("ZelvaranFormatter", "note"));
  Keys({"Escape"});
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  auto selected = [](const std::vector<DumpLine>& d) {
    const std::optional<DumpLine> row = RowIn(d, "* DEMOFAT32");
    return row && row->Flag("selected");
  };
  EXPECT_TRUE(selected(Wait(selected))) << "the window did not take a click after Escape";
  EXPECT_TRUE(m_program.Alive());
  Keys({"alt+F4"});
  EXPECT_EQ(m_program.Wait(kBound), 0);
  EXPECT_EQ(AutoPlayValue(m_dir.path()), "0");
}

}  // namespace
}  // namespace zt::testing
