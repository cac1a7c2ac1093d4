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

#include "program_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* const kCli = ZT_BINARY_DIR "/cli/diskformatter-cli";

using Box = ScreenBox;

class ProgramE2eTest : public ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_image0 = m_disks[0].substr(7);
  }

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
  std::string m_image0;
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
