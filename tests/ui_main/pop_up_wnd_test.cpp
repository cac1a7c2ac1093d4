// The create/format dialog over the main window: the slider and fields of a
// 10,000 MiB gap, the typed numbers and their clamps, the character
// filters, the size limits of each file system, the result in the owner's
// record, format mode, and the keyboard (Escape cancels, Tab walks the
// fields, Return presses the focused button).
#include "ui/partition_dialog/pop_up_wnd.h"
#include "app/disk_autoplay.h"
#include "app/gap_partition_choices.h"
#include "app/partition_choices.h"
#include "disk/private_profile.h"
#include "format/cluster_size.h"
#include "main_window_fixture.h"
#include "partition/disk_manager.h"
#include "partition/format_size.h"
#include "partition/partition_manager_item_interface.h"
#include "ui/controls/slider_ex_ui.h"
#include "ui/toolkit/controls/combo_ui.h"
#include "ui/toolkit/controls/edit_ui.h"
#include "ui/toolkit/core/label_ui.h"

namespace zt::testing {
namespace {

constexpr DWORD kDialogStyle = 0x96C80000;
constexpr DWORD kDialogExStyle = 0x81;

std::vector<std::string> Entries(CComboUI* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetItemAt(i)->GetText());
  return out;
}

class PopUpWndTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A blank disk whose gap is 10,000 MiB (63 sectors go to the table's
    // track, and the last sector is not listed), then demo disk 0 with its
    // FAT32 partition relabelled DATA.
    const std::string big = m_dir.File("big.img");
    ASSERT_TRUE(test::MakeSparseFile(big, 10000ull * 1048576 + 64 * 512));
    std::string out;
    ASSERT_EQ(test::RunTool({CliPath(), "--disk=" + m_driveArgs[0], "format", "1:1", "--fs",
                             "FAT32", "--label", "DATA"},
                            "", &out),
              0)
        << out;
    m_driveArgs = {big, m_driveArgs[0]};
    UseDisks(m_driveArgs);
    OpenWindow();
  }

  void TearDown() override {
    CloseDialog();
    MainWindowTest::TearDown();
  }

  // Opens the dialog for row `row` without a modal loop, so the test can
  // look at it between inputs.
  void OpenDialog(int row, int mode) {
    Disks()->SelectItem(row, false);
    m_dialog = new CPopUpWnd(m_window->Record(), &Pm());
    m_dialog->SetDeleteOnFinal(false);
    m_dialog->SetMode(mode);
    m_dialog->SetSkinFile(mode == 0 ? "PopUpWnd.xml" : "PopUpWnd_Format.xml");
    m_dlg = m_dialog->Create(m_hwnd, "", kDialogStyle, kDialogExStyle, 0, 0, 600,
                             mode == 0 ? 450 : 250);
    ASSERT_NE(m_dlg, nullptr);
    headless::PumpUntilIdle();
  }
  void CloseDialog() {
    if (m_dialog == nullptr) return;
    if (IsWindow(m_dlg)) DestroyWindow(m_dlg);
    headless::PumpUntilIdle();
    delete m_dialog;
    m_dialog = nullptr;
  }

  template <typename T = CControlUI>
  T* D(const char* name) {
    return static_cast<T*>(m_dialog->GetPaintManager().FindControl(name));
  }
  std::string Fields() {
    return D("partition_size_front")->GetText() + "/" + D("partition_size")->GetText() + "/" +
           D("partition_size_back")->GetText();
  }
  // Types `text` into a field (emptied first) and moves the focus on.
  void Type(const char* field, const std::string& text) {
    CControlUI* edit = D(field);
    Click(m_dlg, edit);
    edit->SetText("");
    headless::TypeText(m_dlg, text);
    Click(m_dlg, D("partition_label"));  // the field loses the focus
    headless::PumpUntilIdle();
  }
  void Choose(const char* list, const std::string& entry) {
    auto* combo = D<CComboUI>(list);
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (combo->GetItemAt(i)->GetText() == entry) combo->SelectItem(i);
    }
    headless::PumpUntilIdle();
    ASSERT_EQ(combo->GetText(), entry);
  }

  CPopUpWnd* m_dialog = nullptr;
  HWND m_dlg = nullptr;
};

TEST_F(PopUpWndTest, GapOf10000MiBFillsTheSlider) {
  OpenDialog(1, 0);
  auto* slider = D<CSliderExUI>("partition");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetMinValue(), 0);
  EXPECT_EQ(slider->GetMaxValue(), 10000);
  EXPECT_EQ(slider->GetLeftValue(), 0);
  EXPECT_EQ(slider->GetRightValue(), 10000);
  EXPECT_EQ(Fields(), "0/10000/0");
  EXPECT_EQ(D("label_size")->GetText(), "Your Partition Size: 10000 MB");
  EXPECT_EQ(D("partition_label")->GetText(), "New Volume");
  EXPECT_EQ(Entries(D<CComboUI>("file_system")),
            (std::vector<std::string>{"FAT32", "NTFS", "exFAT"}));
  EXPECT_EQ(D("file_system")->GetText(), "FAT32");
  EXPECT_EQ(Entries(D<CComboUI>("cluster_size")), ClusterSizeChoices());
  EXPECT_EQ(D("cluster_size")->GetText(), "Default");
  std::vector<std::string> letters = DriveLetterChoices();
  letters.push_back("* (no letter)");
  EXPECT_EQ(Entries(D<CComboUI>("driver_letter")), letters);
  int32_t selected = -1;
  IPartitionManagerItemInterface* gap = m_dialog->GetPartitionItem();
  ASSERT_NE(gap, nullptr);
  std::vector<std::string> types;
  for (const PartitionKind kind :
       PartitionTypeChoices(*gap->GetPartitionManager(), gap->GetStartSector(), &selected))
    types.push_back(PartitionKindName(kind));
  EXPECT_EQ(Entries(D<CComboUI>("partition_type")), types);
  EXPECT_EQ(D<CComboUI>("partition_type")->GetCurSel(), selected);
}

TEST_F(PopUpWndTest, TypedNumbersMoveTheThumbsWithinTheLimits) {
  OpenDialog(1, 0);
  Type("partition_size_front", "2000");
  EXPECT_EQ(Fields(), "2000/8000/0");
  // A size with a nonzero front keeps the front and moves the right thumb.
  Type("partition_size", "3000");
  EXPECT_EQ(Fields(), "2000/3000/5000");
  // ... and pulls the front back only as far as needed.
  Type("partition_size", "9000");
  EXPECT_EQ(Fields(), "1000/9000/0");
  // A back space that leaves too little for the partition is not taken.
  Type("partition_size_back", "20000");
  EXPECT_EQ(Fields(), "1000/9000/0");
  // FAT32 with 4 KB clusters formats from 257 MB on (65,525 clusters and
  // the two FATs).
  Choose("cluster_size", "4K");
  EXPECT_EQ(D<CSliderExUI>("partition")->GetMinGap(), 257);
  Type("partition_size_front", "9999");
  EXPECT_EQ(Fields(), "9743/257/0");
  EXPECT_EQ(D("label_size")->GetText(), "Your Partition Size: 257 MB");
}

TEST_F(PopUpWndTest, FiltersCutAtTheFirstBadCharacter) {
  OpenDialog(1, 0);
  CControlUI* size = D("partition_size");
  Click(m_dlg, size);
  size->SetText("");
  headless::TypeText(m_dlg, "12a");  // the text is cut as the letter arrives
  EXPECT_EQ(size->GetText(), "12");
  headless::TypeText(m_dlg, "4");  // typing goes on after the cut
  EXPECT_EQ(size->GetText(), "124");
  size->SetText("12a4");  // a whole text is cut before its first non-digit
  m_dialog->GetPaintManager().SendNotify(size, "textchanged");
  EXPECT_EQ(size->GetText(), "12");
  CControlUI* label = D("partition_label");
  Click(m_dlg, label);
  label->SetText("");
  headless::TypeText(m_dlg, "abc:");
  EXPECT_EQ(label->GetText(), "abc");
  for (const char* bad : {"\\", "/", "*", "?", "\"", "<", ">", "|"}) {
    label->SetText(std::string("ab") + bad + "cd");
    m_dialog->GetPaintManager().SendNotify(label, "textchanged");
    EXPECT_EQ(label->GetText(), "ab") << bad;
  }
}

TEST_F(PopUpWndTest, FileSystemSetsTheMinimumGapAndStep) {
  OpenDialog(1, 0);
  auto* slider = D<CSliderExUI>("partition");
  const int fat32Gap = slider->GetMinGap();
  EXPECT_GT(fat32Gap, 7);
  EXPECT_EQ(slider->GetChangeStep(), fat32Gap);
  // NTFS needs 16,065 sectors: 8 whole MiB.
  Choose("file_system", "NTFS");
  EXPECT_EQ(slider->GetMinGap(), 8);
  EXPECT_EQ(slider->GetChangeStep(), 8);
  Choose("file_system", "FAT32");
  EXPECT_EQ(slider->GetMinGap(), fat32Gap);
  EXPECT_EQ(slider->GetChangeStep(), fat32Gap);
}

TEST_F(PopUpWndTest, OkWritesThePlacementIntoTheRecord) {
  OpenDialog(1, 0);
  IPartitionManagerItemInterface* gap = m_dialog->GetPartitionItem();
  auto* slider = D<CSliderExUI>("partition");
  slider->SetLeftValue(100);
  slider->SetRightValue(600);
  slider->SetValue(500);
  Choose("file_system", "NTFS");
  D("partition_label")->SetText("NEWVOL");
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_dlg));
  const OperationRecord& r = m_window->Record();
  EXPECT_EQ(r.m_pPartitionItem, gap);
  EXPECT_EQ(r.startSector, gap->GetStartSector() + 204800);  // 100 MiB in
  EXPECT_EQ(r.m_n64SectorCount, 1024000u);                   // 500 MiB
  EXPECT_EQ(r.m_strFileSystem, "NTFS");
  EXPECT_EQ(r.m_fileSystemType, 5);
  EXPECT_EQ(r.m_strLabel, "NEWVOL");
  EXPECT_EQ(r.m_nClusterBytes,
            static_cast<int32_t>(ClusterSizeFromName("Default", 5, 512, 1024000)));
  const std::string type = D("partition_type")->GetText();
  EXPECT_EQ(r.m_bPrimary, type == "Primary" ? 1 : 0);
  const std::string letter = D("driver_letter")->GetText();
  EXPECT_EQ(r.m_cDriveLetter, letter.empty() ? '\0' : letter[0]);
}

TEST_F(PopUpWndTest, FormatModeShowsThePartitionsLabelAndNoSizes) {
  const int row = RowOf("* DATA");
  ASSERT_GE(row, 0);
  OpenDialog(row, 1);
  EXPECT_EQ(D("partition_label")->GetText(), "DATA");
  EXPECT_EQ(Entries(D<CComboUI>("file_system")),
            (std::vector<std::string>{"FAT32", "NTFS", "exFAT"}));
  EXPECT_EQ(D<CComboUI>("cluster_size")->GetCurSel(), 0);
  EXPECT_EQ(D("cluster_size")->GetText(), "Default");
  // The cluster size is chosen with the mouse too, as the command line's
  // format takes one.
  EXPECT_TRUE(D("cluster_size")->IsMouseEnabled());
  for (const char* absent :
       {"partition", "partition_size_front", "partition_size", "partition_size_back", "label_size",
        "partition_type", "driver_letter"}) {
    EXPECT_EQ(D(absent), nullptr) << absent;
  }
  m_window->Record().SetStartSector(77);  // a format leaves the create's values
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  const OperationRecord& r = m_window->Record();
  EXPECT_EQ(r.m_strLabel, "DATA");
  EXPECT_EQ(r.m_strFileSystem, "FAT32");
  EXPECT_EQ(r.m_cDriveLetter, '*');
  EXPECT_EQ(r.startSector, 77u);
  ASSERT_NE(r.m_pPartitionItem, nullptr);
  EXPECT_EQ(r.m_nClusterBytes, static_cast<int32_t>(ClusterSizeFromName(
                                   "Default", 4, 512, r.m_pPartitionItem->GetSectorCount())));
}

TEST_F(PopUpWndTest, EscapeCancelsTheDialogAndTheProgramGoesOn) {
  Disks()->SelectItem(1, false);
  m_window->Record().SetLabel("before");
  int seen = 0;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    ++seen;
    headless::KeyDown(modal, VK_ESCAPE);
  });
  EXPECT_EQ(m_window->RunOperationDialog(0, "PopUpWnd.xml", 600, 450), 2);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(m_window->Record().m_strLabel, "before");
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(m_hwnd));  // no quit message ended the program
}

TEST_F(PopUpWndTest, TabWalksTheFieldsInScreenOrder) {
  OpenDialog(1, 0);
  const char* order[] = {"partition_size_front",
                         "partition_size",
                         "partition_size_back",
                         "partition_label",
                         "partition_type",
                         "driver_letter",
                         "file_system",
                         "cluster_size",
                         "okbtn",
                         "cancelbtn"};
  Click(m_dlg, D(order[0]));
  for (size_t i = 1; i < std::size(order); ++i) {
    headless::KeyDown(m_dlg, VK_TAB);
    ASSERT_NE(m_dialog->GetPaintManager().GetFocus(), nullptr);
    EXPECT_EQ(m_dialog->GetPaintManager().GetFocus()->GetName(), order[i]);
  }
  // Shift+Tab goes back.
  PostMessageTo(m_dlg, WM_KEYDOWN, VK_SHIFT, 0);
  headless::KeyDown(m_dlg, VK_TAB);
  PostMessageTo(m_dlg, WM_KEYUP, VK_SHIFT, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(m_dialog->GetPaintManager().GetFocus()->GetName(), "okbtn");
}

TEST_F(PopUpWndTest, ReturnPressesTheFocusedButtonOnly) {
  Disks()->SelectItem(1, false);
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    // Return in a field confirms nothing; Return on OK does.
    Click(modal, ControlOf(modal, "partition_size"));
    headless::KeyDown(modal, VK_RETURN);
    EXPECT_TRUE(IsWindow(modal));
    ControlOf(modal, "okbtn")->SetFocus();
    headless::KeyDown(modal, VK_RETURN);
  });
  EXPECT_EQ(m_window->RunOperationDialog(0, "PopUpWnd.xml", 600, 450), 1);
  // FAT32 is preselected, and a FAT label is kept in upper case.
  EXPECT_EQ(m_window->Record().m_strLabel, "NEW VOLUME");
}

// The line under the prompt names the target in the window's own words:
// the partition of the second disk by its label, file system and sizes, and
// the gap of the first disk by its size.
TEST_F(PopUpWndTest, TargetLineNamesTheDiskAndThePartitionOrGap) {
  const int row = RowOf("* DATA");
  ASSERT_GE(row, 0);
  OpenDialog(row, 1);
  IPartitionManagerItemInterface* item = m_dialog->GetPartitionItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(D("prompt")->GetText(),
            "Formatting the partition will destroy the data on the parition!");
  EXPECT_EQ(D("target")->GetText(),
            "Disk 2 (" + m_driveArgs[1] + "), partition DATA, FAT32, " +
                FormatSize(static_cast<int64_t>(item->GetTotalBytes())) + ", " +
                FormatSize(static_cast<int64_t>(item->GetUsedBytes())) + " used");
  CloseDialog();
  OpenDialog(1, 0);
  EXPECT_EQ(D("target")->GetText(),
            "Disk 1 (" + m_driveArgs[0] + "), unallocated space, 9.77 GB");  // 10,000 MiB
}

// A label FAT cannot hold is refused on OK with a box naming the character;
// the dialog stays open with the text as typed, and NTFS takes it.
TEST_F(PopUpWndTest, FatLabelRefusedWithItsCharacterNamed) {
  const int row = RowOf("* DATA");
  ASSERT_GE(row, 0);
  OpenDialog(row, 1);
  std::vector<std::string> boxes;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    headless::PumpUntilIdle();
    boxes.push_back(ControlOf(modal, "title")->GetText() + "|" +
                    ControlOf(modal, "message")->GetText());
    Click(modal, ControlOf(modal, "okbtn"));
  });
  m_window->Record().SetLabel("before");
  D("partition_label")->SetText("my.disk+1");
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_EQ(boxes,
            (std::vector<std::string>{"Format Partition|A FAT volume label cannot hold '.'"}));
  ASSERT_TRUE(IsWindow(m_dlg));
  EXPECT_EQ(D("partition_label")->GetText(), "my.disk+1");
  EXPECT_EQ(m_window->Record().m_strLabel, "before");
  D("partition_label")->SetText("my disk+1");
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Format Partition|A FAT volume label cannot hold '+'");
  ASSERT_TRUE(IsWindow(m_dlg));
  // FAT stores what it takes in upper case; NTFS takes the label as typed.
  D("partition_label")->SetText("my disk 1");
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_dlg));
  EXPECT_EQ(m_window->Record().m_strLabel, "MY DISK 1");
  EXPECT_EQ(boxes.size(), 2u);
  CloseDialog();
  OpenDialog(row, 1);
  Choose("file_system", "NTFS");
  D("partition_label")->SetText("my.disk+1");
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_dlg));
  EXPECT_EQ(m_window->Record().m_strLabel, "my.disk+1");
  EXPECT_EQ(boxes.size(), 2u);
}

// The slider of gaps that are not whole MiB: its maximum and default size
// are the whole MiB the gap holds, and the default placement lies inside
// the gap and formats. A gap too small for FAT32 starts at NTFS.
TEST_F(PopUpWndTest, DefaultsOfOddGapsFitAndFormat) {
  CloseWindow();
  const struct {
    uint64_t gapSectors;
    uint32_t wholeMiB;
    const char* fileSystem;
  } cases[] = {{253891, 123, "FAT32"}, {1048514, 511, "FAT32"}, {61000, 29, "NTFS"}};
  std::vector<std::string> driveSpecs;
  for (const auto& c : cases) {
    driveSpecs.push_back(m_dir.File("odd" + std::to_string(c.gapSectors) + ".img"));
    // 63 sectors of the table's track and the unlisted last one.
    ASSERT_TRUE(test::MakeSparseFile(driveSpecs.back(), (c.gapSectors + 64) * 512));
  }
  m_driveArgs = driveSpecs;
  UseDisks(m_driveArgs);
  OpenWindow();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].gapSectors);
    const int gap = RowOf("*", RowOf("*") + static_cast<int>(i) * 2);
    ASSERT_GE(gap, 0);
    OpenDialog(gap, 0);
    IPartitionManagerItemInterface* item = m_dialog->GetPartitionItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->GetSectorCount(), cases[i].gapSectors);
    auto* slider = D<CSliderExUI>("partition");
    EXPECT_EQ(slider->GetMaxValue(), static_cast<int>(cases[i].wholeMiB));
    EXPECT_EQ(Fields(), "0/" + std::to_string(cases[i].wholeMiB) + "/0");
    EXPECT_EQ(D("file_system")->GetText(), cases[i].fileSystem);
    EXPECT_TRUE(D("okbtn")->IsEnabled());
    Choose("driver_letter", "* (no letter)");
    const bool primary = D("partition_type")->GetText() == "Primary";
    Click(m_dlg, D("okbtn"));
    headless::PumpUntilIdle();
    ASSERT_FALSE(IsWindow(m_dlg));
    const OperationRecord& r = m_window->Record();
    EXPECT_EQ(r.startSector, item->GetStartSector());
    EXPECT_LE(r.startSector + r.m_n64SectorCount, item->GetStartSector() + item->GetSectorCount());
    EXPECT_TRUE(PartitionSizeWorks(r.m_fileSystemType, "Default", 512, r.m_n64SectorCount,
                                   LostSectorsInGap(*item, primary)));
    CloseDialog();
  }
}

// A cluster size with which no size of the gap formats switches OK off and
// says so; a cluster size that fits switches it on again.
TEST_F(PopUpWndTest, ClusterThatFitsNoSizeSwitchesOkOff) {
  CloseWindow();
  m_driveArgs = {m_dir.File("one.img")};
  ASSERT_TRUE(test::MakeSparseFile(m_driveArgs[0], 1000ull * 1048576));
  UseDisks(m_driveArgs);
  OpenWindow();
  OpenDialog(RowOf("*"), 0);
  ASSERT_EQ(D("file_system")->GetText(), "FAT32");
  Choose("cluster_size", "64K");  // 65,525 clusters of 64 KB: 4 GB
  EXPECT_FALSE(D("okbtn")->IsEnabled());
  EXPECT_EQ(D("label_size")->GetText(),
            "No FAT32 partition with cluster size 64K fits this unallocated space");
  m_window->Record().SetSectorCount(5);
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(m_dlg));
  EXPECT_EQ(m_window->Record().m_n64SectorCount, 5u);
  Choose("cluster_size", "4K");
  EXPECT_TRUE(D("okbtn")->IsEnabled());
  EXPECT_EQ(D<CSliderExUI>("partition")->GetMinGap(), 257);
  EXPECT_EQ(D("label_size")->GetText(), "Your Partition Size: 999 MB");
}

// On a disk with 4096-byte sectors neither mode offers a cluster smaller
// than a sector, in create mode (a gap) or format mode (a partition).
TEST_F(PopUpWndTest, ClusterListStartsAtTheSectorSize) {
  CloseWindow();
  const std::string img = m_dir.File("sectors4k.img");
  ASSERT_TRUE(test::MakeSparseFile(img, 512ull * 1048576));
  const std::string driveSpec = img + ",sector=4096";
  std::string out;
  ASSERT_EQ(
      test::RunTool({CliPath(), "--disk=" + driveSpec, "create", "1:0", "--size-mb", "100",
                     "--type", "primary", "--fs", "NTFS", "--label", "N4K", "--letter", "none"},
                    "", &out),
      0)
      << out;
  m_driveArgs = {driveSpec};
  UseDisks(m_driveArgs);
  OpenWindow();
  const std::vector<std::string> offered = {"Default", "4K", "8K", "16K", "32K", "64K"};
  for (const auto& [row, mode] : {std::pair{RowOf("*"), 0}, std::pair{RowOf("* N4K"), 1}}) {
    SCOPED_TRACE(mode);
    ASSERT_GE(row, 0);
    OpenDialog(row, mode);
    EXPECT_EQ(Entries(D<CComboUI>("cluster_size")), offered);
    CloseDialog();
  }
}

// With Alignment=1MiB in the settings file the create dialog places the
// partition from the gap's first MiB boundary (the 10,000 MiB gap starts
// on the track, at 63): the slider offers the whole MiB from there, and a
// logical partition's EBR takes 1 MiB in front of it.
TEST_F(PopUpWndTest, AlignmentSettingPlacesOnMiBBoundaries) {
  const std::string settings = SettingsFilePath();
  ASSERT_FALSE(settings.empty());
  ASSERT_EQ(WritePrivateProfileString(settings, "Partitions", "Alignment", "1MiB"), 0);
  OpenDialog(1, 0);
  IPartitionManagerItemInterface* gap = m_dialog->GetPartitionItem();
  ASSERT_NE(gap, nullptr);
  ASSERT_EQ(gap->GetStartSector(), 63u);
  auto* slider = D<CSliderExUI>("partition");
  EXPECT_EQ(slider->GetMaxValue(), 9999);
  EXPECT_EQ(Fields(), "0/9999/0");
  Choose("partition_type", "Logic");
  Choose("file_system", "NTFS");
  slider->SetLeftValue(100);
  slider->SetRightValue(600);
  slider->SetValue(500);
  Click(m_dlg, D("okbtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_dlg));
  const OperationRecord& r = m_window->Record();
  EXPECT_EQ(r.startSector, 2048u + 100 * 2048);  // the EBR, on a boundary
  EXPECT_EQ(r.m_n64SectorCount, 500u * 2048);
  EXPECT_EQ(r.m_bPrimary, 0);
  EXPECT_EQ(r.m_bootRecordSectors, 2048u);  // the partition on the next one
}

}  // namespace
}  // namespace zt::testing
