// Operations run from the main window on the demo disks, checked with
// programs we did not write: a format to NTFS (blkid), a create in the gap
// (sfdisk, fsck.fat), a failing format (its message box), a cancelled
// dialog (nothing written), and the busy look while the formatter runs.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "disk/platform/mount_wait.h"
#include "main_window_fixture.h"
#include "partition/partition_manager_item_interface.h"
#include "tests/support/validators.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/toolkit/controls/combo_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/window/window_system.h"

namespace zt::testing {
namespace {

// When the image was last written; any write moves it.
std::pair<long, long> WriteTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

class OperationTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetMountWaitForTest([](int) {});
    OpenWindow();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SetMountWaitForTest({});
  }

  // Runs every modal window the next operation opens: the dialog through
  // `dialog`, message boxes by recording "caption|text" and pressing OK.
  void ExpectModals(const std::function<void(HWND)>& dialog) {
    m_hook = std::make_unique<headless::ScopedModalHook>(
        [this, dialog](HWND modal, headless::ModalPhase phase) {
          if (phase != headless::ModalPhase::kStarted) return;
          headless::PumpUntilIdle();  // the window's "windowinit" first
          if (ControlOf(modal, "message") != nullptr) {
            m_boxes.push_back(ControlOf(modal, "title")->GetText() + "|" +
                              ControlOf(modal, "message")->GetText());
            Click(modal, ControlOf(modal, "okbtn"));
            return;
          }
          ++m_dialogs;
          if (dialog) dialog(modal);
        });
  }
  static void Choose(HWND modal, const char* list, const std::string& prefix) {
    auto* combo = static_cast<CComboUI*>(ControlOf(modal, list));
    ASSERT_NE(combo, nullptr) << list;
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (combo->GetItemAt(i)->GetText().rfind(prefix, 0) == 0) combo->SelectItem(i);
    }
    headless::PumpUntilIdle();
  }
  // Clicks "Format partition" for row `row`.
  void RequestFormat(int row) {
    Click(Row(row));
    headless::PumpUntilIdle();
    ASSERT_EQ(Operations()->GetCount(), 2);
    Click(Operations()->GetItemAt(1));
    headless::PumpUntilIdle();
  }
  // Right-clicks row `row` and picks "Create Partition" from its menu.
  void RequestCreate(int row) {
    const POINT at = Centre(Row(row));
    headless::RightClick(m_hwnd, at.x, at.y);
    const HWND menu = GetFocusWindow();
    ASSERT_NE(menu, m_hwnd) << "no menu";
    Click(menu, ControlOf(menu, "CreatePartition"));
    headless::PumpUntilIdle();
  }
  std::string Column(int row, int column) {
    return static_cast<CListTextElementUI*>(Disks()->GetItemAt(row))->GetText(column);
  }

  std::unique_ptr<headless::ScopedModalHook> m_hook;
  std::vector<std::string> m_boxes;
  int m_dialogs = 0;
};

TEST_F(OperationTest, FormatToNtfsFromTheOperationsList) {
  const int row = RowOf("* DEMOFAT32");
  ASSERT_GE(row, 0);
  ExpectModals([](HWND modal) {
    Choose(modal, "file_system", "NTFS");
    ControlOf(modal, "partition_label")->SetText("RENEWED");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  RequestFormat(row);
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  // The reload lists the new file system in the same place.
  const int after = RowOf("* RENEWED");
  ASSERT_EQ(after, row);
  EXPECT_EQ(Column(after, 1), "NTFS");
  // blkid reads the volume where the row's item says it is.
  auto* item =
      reinterpret_cast<IPartitionManagerItemInterface*>(Disks()->GetItemAt(after)->GetTag());
  std::string type;
  ASSERT_EQ(test::RunTool({"blkid", "-p", "-O", std::to_string(item->GetStartSector() * 512), "-o",
                           "value", "-s", "TYPE", m_driveArgs[0]},
                          "", &type),
            0);
  EXPECT_EQ(type, "ntfs\n");
  // The window is no longer busy.
  EXPECT_FALSE(Pm().FindControl("progresspanel")->IsVisible());
}

TEST_F(OperationTest, CreateInTheGapFromTheContextMenu) {
  const int gap = RowOf("*");
  ASSERT_GE(gap, 0);
  ASSERT_EQ(Disks()->GetItemAt(gap)->GetUserData(), "unallocated");
  const std::vector<test::ToolPartition> before = test::SfdiskDump(m_driveArgs[0]);
  ExpectModals([](HWND modal) {
    Click(modal, ControlOf(modal, "partition_size"));
    ControlOf(modal, "partition_size")->SetText("");
    headless::TypeText(modal, "64");
    Choose(modal, "driver_letter", "*");
    Choose(modal, "file_system", "FAT32");
    ControlOf(modal, "partition_label")->SetText("NEWFAT");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  const POINT p = Centre(Row(gap));
  headless::RightClick(m_hwnd, p.x, p.y);
  headless::PumpUntilIdle();
  const HWND menu = GetFocusWindow();
  ASSERT_NE(menu, m_hwnd);
  CControlUI* entry = ControlOf(menu, "CreatePartition");
  ASSERT_NE(entry, nullptr);
  Click(menu, entry);
  headless::PumpUntilIdle();
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();

  const std::vector<test::ToolPartition> after = test::SfdiskDump(m_driveArgs[0]);
  ASSERT_GT(after.size(), before.size());
  // The new partition is the one sfdisk did not list before: 64 MiB.
  const test::ToolPartition* added = nullptr;
  for (const test::ToolPartition& a : after) {
    bool known = false;
    for (const test::ToolPartition& b : before) known |= b.start == a.start && b.size == a.size;
    if (!known && a.type != 0x05 && a.type != 0x0F) added = &a;
  }
  ASSERT_NE(added, nullptr);
  // 64 MiB from the gap's start; a logical partition begins one track in.
  EXPECT_TRUE(added->size == 64u * 2048 || added->size == 64u * 2048 - 63) << added->size;
  const std::string volume = m_dir.File("new.vol");
  ASSERT_TRUE(test::ExtractVolume(m_driveArgs[0], added->start, added->size, 512, volume));
  std::string report;
  EXPECT_TRUE(test::FsckFatClean(volume, &report)) << report;
  EXPECT_GE(RowOf("* NEWFAT"), 0);
}

TEST_F(OperationTest, FormatOfAReadOnlyImageShowsTheFailure) {
  CloseWindow();
  ASSERT_EQ(chmod(m_driveArgs[0].c_str(), 0444), 0);
  UseDisks(m_driveArgs);
  OpenWindow();
  const auto bytes = WriteTime(m_driveArgs[0]);
  const int row = RowOf("* DEMOFAT32");
  ASSERT_GE(row, 0);
  ExpectModals([](HWND modal) { Click(modal, ControlOf(modal, "okbtn")); });
  RequestFormat(row);
  EXPECT_EQ(m_dialogs, 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].substr(0, m_boxes[0].find('|')), "Format Partition");
  // Write protection is refused before anything is opened for writing.
  EXPECT_EQ(m_boxes[0], "Format Partition|The current disk is write-protected");
  EXPECT_EQ(WriteTime(m_driveArgs[0]), bytes);
  EXPECT_TRUE(IsWindow(m_hwnd));
  chmod(m_driveArgs[0].c_str(), 0644);
}

TEST_F(OperationTest, FourPrimariesRefuseTheCreateBeforeTheDialog) {
  CloseWindow();
  const std::string full = m_dir.MakeImage("four.img", 64ull << 20);
  ASSERT_TRUE(test::SfdiskWrite(full,
                                "label: dos\n"
                                "start=2048, size=16384, type=6\n"
                                "start=18432, size=16384, type=6\n"
                                "start=67584, size=16384, type=6\n"
                                "start=83968, size=16384, type=6\n"));
  m_driveArgs = {full};
  UseDisks(m_driveArgs);
  OpenWindow();
  const int gap = FirstRowWithData("unallocated");
  ASSERT_GE(gap, 0);
  const auto before = WriteTime(full);
  ExpectModals({});
  ASSERT_NO_FATAL_FAILURE(RequestCreate(gap));
  EXPECT_EQ(m_dialogs, 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0],
            "Error Message|There are four primary partitions, can not create more partitions");
  EXPECT_EQ(WriteTime(full), before);
}

// The blank removable disk takes one partition; a second, in the space
// left behind it, is refused before anything is written.
TEST_F(OperationTest, RemovableMediumTakesOneCreateOnly) {
  const std::string image = m_driveArgs[2].substr(0, m_driveArgs[2].find(','));
  const int gap = RowOf("*", 6);  // the gap of disk 3, the removable one
  ASSERT_GE(gap, 0);
  ExpectModals([](HWND modal) {
    Click(modal, ControlOf(modal, "partition_size"));
    ControlOf(modal, "partition_size")->SetText("");
    headless::TypeText(modal, "20");
    Choose(modal, "driver_letter", "*");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  ASSERT_NO_FATAL_FAILURE(RequestCreate(gap));
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  std::vector<test::ToolPartition> parts;
  ASSERT_TRUE(test::SfdiskDump(image, &parts));
  size_t volumes = 0;
  for (const test::ToolPartition& p : parts) volumes += p.type != 0x05 && p.type != 0x0F;
  EXPECT_EQ(volumes, 1u);

  const int rest = RowOf("*", 6);
  ASSERT_GE(rest, 0);
  const auto before = WriteTime(image);
  ASSERT_NO_FATAL_FAILURE(RequestCreate(rest));
  EXPECT_EQ(m_dialogs, 2);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], "Create Partition|RemovableMedia can only create a partition");
  EXPECT_EQ(WriteTime(image), before);
}

TEST_F(OperationTest, CancelledDialogWritesNothing) {
  const auto bytes = WriteTime(m_driveArgs[0]);
  ExpectModals([](HWND modal) { Click(modal, ControlOf(modal, "cancelbtn")); });
  RequestFormat(RowOf("* DEMOFAT32"));
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(WriteTime(m_driveArgs[0]), bytes);
}

// A main window that looks at itself whenever the formatter reports bytes
// or a phase, and when a create writes its table.
class WatchedFrame : public CMainFrameWnd {
 public:
  FormatProgress FormatProgressCallback() override {
    FormatProgress shown = CMainFrameWnd::FormatProgressCallback();
    return [this, shown](uint64_t done, uint64_t total) {
      shown(done, total);
      ++reports;
      CControlUI* panel = GetPaintManager().FindControl("progresspanel");
      if (panel != nullptr && panel->IsVisible()) ++visible;
      auto* bar = static_cast<CProgressUI*>(GetPaintManager().FindControl("formatprogress"));
      if (bar != nullptr && bar->GetValue() > 0) ++moved;
      Look();
    };
  }
  FormatPhaseReport FormatPhaseCallback() override {
    FormatPhaseReport shown = CMainFrameWnd::FormatPhaseCallback();
    return [this, shown](FormatPhase phase) {
      shown(phase);
      Look();
    };
  }
  void WritingPartitionTable() override {
    CMainFrameWnd::WritingPartitionTable();
    Look();
  }
  void WaitUntil(int milliseconds, const std::function<bool()>& settled) override {
    CMainFrameWnd::WaitUntil(milliseconds, [this, settled] {
      Look();
      return settled();
    });
  }
  // The steps the panel named, in order, each once in a row: the texts
  // without the title and without the share and time after the step.
  std::vector<std::string> Steps(const std::string& title) const {
    std::vector<std::string> steps;
    for (const std::string& t : texts) {
      if (t.rfind(title, 0) != 0) continue;
      std::string step = t.substr(title.size());
      const size_t share = step.find_first_of("0123456789");
      if (share != std::string::npos && share > 0) step.resize(share - 1);
      if (steps.empty() || steps.back() != step) steps.push_back(step);
    }
    return steps;
  }
  int reports = 0, visible = 0, moved = 0;
  std::vector<std::string> texts;

 private:
  void Look() {
    const std::string text = GetPaintManager().FindControl("progresstext")->GetText();
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
};

TEST_F(OperationTest, ARealFormatShowsItsProgress) {
  CloseWindow();
  auto* watched = new WatchedFrame;
  OpenWindow(false, watched);
  ExpectModals([](HWND modal) {
    Choose(modal, "file_system", "NTFS");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  RequestFormat(RowOf("* DEMOFAT32"));
  EXPECT_TRUE(m_boxes.empty());
  ASSERT_GT(watched->reports, 0);
  EXPECT_EQ(watched->visible, watched->reports);
  EXPECT_GT(watched->moved, 0);
  EXPECT_FALSE(Pm().FindControl("progresspanel")->IsVisible());
}

TEST_F(OperationTest, ProgressIsShownWhileTheFormatterRuns) {
  CControlUI* panel = Pm().FindControl("progresspanel");
  auto* bar = static_cast<CProgressUI*>(Pm().FindControl("formatprogress"));
  ASSERT_TRUE(panel && bar);
  EXPECT_FALSE(panel->IsVisible());
  FormatProgress progress = m_window->FormatProgressCallback();
  ASSERT_TRUE(progress);
  progress(1, 4);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(bar->GetValue(), 250);
  EXPECT_EQ(Pm().FindControl("progresstext")->GetText(), "writing the file system 25%");
  // The bar is painted on the spot: its filled part shows the fore colour.
  progress(4, 4);
  EXPECT_EQ(bar->GetValue(), 1000);
}

// The panel names the operation and its target as the window shows them,
// then the step: the formatter's phases, the writes with their share, and
// the flush after its last write.
TEST_F(OperationTest, ThePanelNamesTheOperationTargetAndStep) {
  CloseWindow();
  auto* watched = new WatchedFrame;
  OpenWindow(false, watched);
  ExpectModals([](HWND modal) {
    Choose(modal, "file_system", "NTFS");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  RequestFormat(RowOf("* DEMOFAT32"));
  EXPECT_TRUE(m_boxes.empty());
  ASSERT_FALSE(watched->texts.empty());
  const std::string title = "Formatting Disk 1, * DEMOFAT32 as NTFS: ";
  for (const std::string& t : watched->texts) EXPECT_EQ(t.rfind(title, 0), 0u) << t;
  EXPECT_EQ(watched->texts.front(), title + "clearing the old volume");
  EXPECT_EQ(watched->texts.back(), title + "flushing to the disk");
  // When the operation is over the note is back.
  EXPECT_TRUE(Pm().FindControl("note")->IsVisible());
}

// A real format of each file system goes through the formatter's phases
// in the order it writes: the old volume cleared, zeroing, the metadata,
// a flush, the boot sectors, and the final flush last.
TEST_F(OperationTest, TheStepsFollowTheFormattersPhases) {
  struct Case {
    const char* fileSystem;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"FAT32",
       {"clearing the old volume", "read-testing the FAT area", "zeroing", "writing metadata",
        "flushing to the disk", "writing metadata", "flushing to the disk"}},
      {"NTFS",
       {"clearing the old volume", "zeroing", "writing metadata", "flushing to the disk",
        "writing metadata", "flushing to the disk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSystem);
    CloseWindow();
    auto* watched = new WatchedFrame;
    OpenWindow(false, watched);
    const int row = RowOf("* DEMOFAT32");
    ASSERT_GE(row, 0);
    m_hook.reset();  // one hook at a time
    ExpectModals([&c](HWND modal) {
      Choose(modal, "file_system", c.fileSystem);
      ControlOf(modal, "partition_label")->SetText("DEMOFAT32");
      Click(modal, ControlOf(modal, "okbtn"));
    });
    RequestFormat(row);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    const std::string title =
        std::string("Formatting Disk 1, * DEMOFAT32 as ") + c.fileSystem + ": ";
    EXPECT_EQ(watched->Steps(title), c.steps);
    // Zeroing and the metadata writes show their share of the bytes.
    bool share = false;
    for (const std::string& t : watched->texts) share |= t.find("writing metadata ") != t.npos;
    EXPECT_TRUE(share);
    EXPECT_EQ(Column(row, 1), c.fileSystem);
    m_boxes.clear();
  }
}

// A create formats the new volume, then writes the partition table, then
// waits for the system to show the partition.
TEST_F(OperationTest, ACreateWritesTheTableAfterTheFormat) {
  CloseWindow();
  auto* watched = new WatchedFrame;
  OpenWindow(false, watched);
  const int gap = RowOf("*");
  ASSERT_GE(gap, 0);
  ASSERT_EQ(Disks()->GetItemAt(gap)->GetUserData(), "unallocated");
  ExpectModals([](HWND modal) {
    Click(modal, ControlOf(modal, "partition_size"));
    ControlOf(modal, "partition_size")->SetText("");
    headless::TypeText(modal, "64");
    Choose(modal, "driver_letter", "*");
    Choose(modal, "file_system", "FAT32");
    Click(modal, ControlOf(modal, "okbtn"));
  });
  RequestCreate(gap);
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  const std::vector<std::string> steps = watched->Steps("Creating a FAT32 partition on Disk 1: ");
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), "clearing the old volume");
  const std::vector<std::string> last(steps.end() - 3, steps.end());
  EXPECT_EQ(last, (std::vector<std::string>{"flushing to the disk", "writing the partition table",
                                            "waiting for the system to show the partition"}));
}

// Work that runs for more than two seconds gets an estimate of the time it
// has left, from its pace so far (the toolkit's clock is virtual here).
TEST_F(OperationTest, LongWorkShowsTheTimeLeft) {
  FormatProgress progress = m_window->FormatProgressCallback();
  CControlUI* text = Pm().FindControl("progresstext");
  progress(0, 100);
  headless::AdvanceTime(1000);
  progress(10, 100);
  EXPECT_EQ(text->GetText(), "writing the file system 10%") << "an estimate before two seconds";
  headless::AdvanceTime(2000);
  progress(30, 100);
  // 3 s for 30 %: 7 s for the other 70 %.
  EXPECT_EQ(text->GetText(), "writing the file system 30%, about 7 s left");
  headless::AdvanceTime(197000);
  progress(50, 100);
  EXPECT_EQ(text->GetText(), "writing the file system 50%, about 3 min left");
  const char* dir = std::getenv("ZT_ARTIFACT_DIR");
  if (dir != nullptr && dir[0] != '\0') {
    headless::SaveWindowPng(m_hwnd, std::string(dir) + "/main_window_progress.png");
  }
}

// A formatter that tells its phases names the step; the share and the
// time left belong to the phases that zero or write.
TEST_F(OperationTest, APhaseNamesTheStepWithItsShareAndTimeLeft) {
  FormatProgress progress = m_window->FormatProgressCallback();
  FormatPhaseReport phase = m_window->FormatPhaseCallback();
  ASSERT_TRUE(progress && phase);
  CControlUI* text = Pm().FindControl("progresstext");
  phase(FormatPhase::kClearingOldVolume);
  EXPECT_EQ(text->GetText(), "clearing the old volume");
  phase(FormatPhase::kZeroing);
  progress(0, 100);
  headless::AdvanceTime(3000);
  progress(30, 100);
  EXPECT_EQ(text->GetText(), "zeroing 30%, about 7 s left");
  phase(FormatPhase::kWritingMetadata);
  EXPECT_EQ(text->GetText(), "writing metadata 30%, about 7 s left");
  phase(FormatPhase::kFlushing);
  progress(100, 100);
  EXPECT_EQ(text->GetText(), "flushing to the disk");
  m_window->WritingPartitionTable();
  EXPECT_EQ(text->GetText(), "writing the partition table");
}

// A main window whose user clicks another row and presses Up while the
// formatter runs.
class ImpatientFrame : public CMainFrameWnd {
 public:
  FormatProgress FormatProgressCallback() override {
    FormatProgress shown = CMainFrameWnd::FormatProgressCallback();
    return [this, shown](uint64_t done, uint64_t total) {
      shown(done, total);
      if (posted) return;
      posted = true;
      WindowSystem& ws = WindowSystem::Instance();
      ws.PostInput(GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      ws.PostInput(GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
      ws.PostInput(GetHWND(), WM_KEYDOWN, VK_UP, 0);
      ws.PostInput(GetHWND(), WM_KEYUP, VK_UP, 0);
    };
  }
  POINT at{0, 0};
  bool posted = false;
};

// What the user does while an operation holds the window is refused, not
// played back afterwards: the click and the key queued meanwhile are
// dropped when the window is free again.
TEST_F(OperationTest, InputQueuedWhileBusyIsDropped) {
  CloseWindow();
  auto* impatient = new ImpatientFrame;
  OpenWindow(false, impatient);
  const int row = RowOf("* DEMOFAT32");
  const int other = RowOf("* DEMONTFS");
  ASSERT_GE(row, 0);
  ASSERT_GE(other, 0);
  impatient->at = Centre(Row(other));
  ExpectModals([](HWND modal) { Click(modal, ControlOf(modal, "okbtn")); });
  RequestFormat(row);
  headless::PumpUntilIdle();
  ASSERT_TRUE(impatient->posted);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(Disks()->GetCurSel(), row) << "input from the busy time was played back";
  // The window takes input again afterwards.
  Click(Row(other));
  headless::PumpUntilIdle();
  EXPECT_EQ(Disks()->GetCurSel(), other);
}

}  // namespace
}  // namespace zt::testing
