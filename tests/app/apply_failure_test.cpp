// The failure rows of the two apply sequences, on image files made with
// sfdisk: each shows its message under its caption, and nothing is written
// that the row does not allow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/disk_autoplay.h"
#include "app/gap_partition_choices.h"
#include "app/operation_apply.h"
#include "app/operation_request.h"
#include "app/partition_alignment.h"
#include "base/error_table.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/mount_point_list.h"
#include "disk/platform/mount_wait.h"
#include "disk/private_profile.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/listed_disks.h"
#include "tests/support/private_runtime.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using Message = std::pair<std::string, std::string>;

class FakeHost : public IOperationRequestHost {
 public:
  void ShowError(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
  }
  void ReloadDisks() override {
    ++reloads;
    DiskManager::Instance().Refresh();
  }
  void Wait(int ms) override { waits.push_back(ms); }
  void WaitUntil(int ms, const std::function<bool()>&) override { waits.push_back(ms); }
  IPartitionManagerItemInterface* SelectedItem() override { return selected; }
  int32_t RunOperationDialog(int32_t mode, const char* skin, int32_t w, int32_t h) override {
    dialogs.push_back({mode, skin, w, h});
    return dialogResult;
  }
  OperationRecord& Record() override { return record; }

  struct Dialog {
    int32_t mode;
    std::string skin;
    int32_t w, h;
  };
  std::vector<Message> messages;
  std::vector<Dialog> dialogs;
  std::vector<int> waits;
  int reloads = 0;
  int32_t dialogResult = 2;
  IPartitionManagerItemInterface* selected = nullptr;
  OperationRecord record;
};

class ApplyFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
    SetMountWaitForTest([](int) {});
  }
  void TearDown() override {
    SetMountWaitForTest({});
    test::ClearListedDrives();
  }

  // A sparse image of mib MiB partitioned by the sfdisk script.
  std::string MakeImage(const std::string& name, uint64_t mib, const std::string& script) {
    std::string path = m_dir.File(name);
    EXPECT_TRUE(test::MakeSparseFile(path, mib << 20));
    std::string out, err;
    EXPECT_EQ(test::RunTool({"sfdisk", "--no-reread", "--no-tell-kernel", "-q", path}, script, &out,
                            &err),
              0)
        << err;
    return path;
  }

  void UseDrives(std::vector<DriveSpec> drives) { test::ListDrives(std::move(drives)); }

  IPartitionManagerItemInterface* FirstGapOf(int32_t disk) {
    IDiskManagerItemInterface* d = DiskManager::Instance().FindDiskItem(disk);
    if (!d || !d->GetPartitionManager()) return nullptr;
    IPartitionMangerInterface* m = d->GetPartitionManager();
    for (uint32_t i = 0; i < m->GetItemCount(); ++i) {
      if (m->GetItem(i)->IsFree()) return m->GetItem(i);
    }
    return nullptr;
  }

  test::TempDir m_dir;
  // No setting of the machine (such as Alignment) reaches these tests.
  test::PrivateRuntime m_runtime{m_dir.path()};
};

TEST_F(ApplyFailureTest, FourPrimariesRefuseTheCreateBeforeTheDialog) {
  const std::string img = MakeImage("four.img", 64,
                                    "label: dos\n"
                                    "start=2048, size=20480, type=83\n"
                                    "start=22528, size=20480, type=83\n"
                                    "start=83968, size=20480, type=83\n"
                                    "start=104448, size=20480, type=83\n");
  UseDrives({{img, 512, false}});
  FakeHost host;
  host.selected = FirstGapOf(0);
  ASSERT_NE(host.selected, nullptr);
  EXPECT_FALSE(CanCreateInGap(host.selected));
  EXPECT_EQ(OnOperationRequest(0, host), kRequestRefused);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{"",
                                   "There are four primary partitions, can not create more "
                                   "partitions"}}));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(host.reloads, 0);
}

// A gap in which no whole-MiB size formats as FAT32 or NTFS (7 MiB: NTFS
// needs 16,065 sectors) gets no dialog; the command line, asking through
// the same request, is refused the same way.
TEST_F(ApplyFailureTest, GapTooSmallForEveryFileSystemOpensNoDialog) {
  const std::string img = MakeImage("tiny.img", 8, "label: dos\n");
  UseDrives({{img, 512, false}});
  const std::string before = test::ImageHead(img, 8 << 20);
  FakeHost host;
  host.selected = FirstGapOf(0);
  ASSERT_NE(host.selected, nullptr);
  EXPECT_TRUE(CanCreateInGap(host.selected));
  EXPECT_FALSE(GapTakesAnyPartition(*host.selected));
  EXPECT_EQ(OnOperationRequest(0, host), kRequestRefused);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{
                {"Create Partition",
                 "The unallocated space is too small for a FAT32 or an NTFS partition"}}));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(test::ImageHead(img, 8 << 20), before);
}

// With Alignment=1MiB set, the window asks whether the gap takes a partition
// placed as the dialog will place it: a gap (63 to 17,407) that holds 8 whole
// MiB from its track start but only 7 from its first MiB boundary takes an
// NTFS partition on the track and none aligned, so no dialog opens.
TEST_F(ApplyFailureTest, GapTooSmallOnceAlignedOpensNoDialog) {
  const std::string img =
      MakeImage("aligned.img", 16, "label: dos\nstart=17408, size=15360, type=83\n");
  UseDrives({{img, 512, false}});
  IPartitionManagerItemInterface* gap = FirstGapOf(0);
  ASSERT_NE(gap, nullptr);
  ASSERT_EQ(gap->GetStartSector(), 63u);
  EXPECT_TRUE(GapTakesAnyPartition(*gap, PartitionAlignment::kTrack));
  EXPECT_FALSE(GapTakesAnyPartition(*gap, PartitionAlignment::kMiB));

  const std::string settings = SettingsFilePath();
  ASSERT_FALSE(settings.empty());
  std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
  ASSERT_EQ(WritePrivateProfileString(settings, "Partitions", "Alignment", "1MiB"), 0);
  const std::string before = test::ImageHead(img, 16 << 20);
  FakeHost host;
  host.selected = gap;
  EXPECT_EQ(OnOperationRequest(0, host), kRequestRefused);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{
                {"Create Partition",
                 "The unallocated space is too small for a FAT32 or an NTFS partition"}}));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(test::ImageHead(img, 16 << 20), before);

  ASSERT_EQ(WritePrivateProfileString(settings, "Partitions", "Alignment", "track"), 0);
  FakeHost onTrack;
  onTrack.selected = gap;
  OnOperationRequest(0, onTrack);
  EXPECT_EQ(onTrack.dialogs.size(), 1u);
}

// What the dialog preselects follows the sizes that format: FAT32 where a
// FAT32 partition fits, else NTFS.
TEST_F(ApplyFailureTest, FileSystemPreselectedByWhatFits) {
  const struct {
    uint64_t mib;
    const char* fileSystem;
  } cases[] = {{20, "NTFS"}, {33, "NTFS"}, {40, "FAT32"}, {300, "FAT32"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mib);
    const std::string img =
        MakeImage("gap" + std::to_string(c.mib) + ".img", c.mib, "label: dos\n");
    UseDrives({{img, 512, false}});
    IPartitionManagerItemInterface* gap = FirstGapOf(0);
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(GapTakesAnyPartition(*gap));
    EXPECT_EQ(PreselectedFileSystem(*gap, true), c.fileSystem);
    EXPECT_EQ(PreselectedFileSystem(*gap, false), c.fileSystem);
  }
}

TEST_F(ApplyFailureTest, DialogSizesAndCancelChangeNothing) {
  const std::string img = MakeImage("empty.img", 64, "label: dos\n");
  UseDrives({{img, 512, false}});
  const std::string before = test::ImageHead(img, 1 << 20);
  FakeHost host;
  host.selected = FirstGapOf(0);
  ASSERT_NE(host.selected, nullptr);
  EXPECT_TRUE(CanCreateInGap(host.selected));
  EXPECT_EQ(OnOperationRequest(0, host), kRequestCancelled);
  EXPECT_EQ(OnOperationRequest(1, host), kRequestCancelled);
  ASSERT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(host.dialogs[0].skin, "PopUpWnd.xml");
  EXPECT_EQ(host.dialogs[0].w, 600);
  EXPECT_EQ(host.dialogs[0].h, 450);
  EXPECT_EQ(host.dialogs[1].skin, "PopUpWnd_Format.xml");
  EXPECT_EQ(host.dialogs[1].h, 250);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.reloads, 0);
  EXPECT_EQ(test::ImageHead(img, 1 << 20), before);
}

// A removable medium takes one partition: a blank one accepts the first
// create, and the second, in the space left beside it, is refused before
// anything is written.
TEST_F(ApplyFailureTest, RemovableMediumTakesOnePartitionOnly) {
  const std::string img = MakeImage("stick.img", 64, "label: dos\n");
  UseDrives({{img, 512, true}});
  auto recordFor = [](FakeHost& host, IPartitionManagerItemInterface* gap) {
    host.record.SetPartitionItem(gap);
    host.record.SetStartSector(gap->GetStartSector());
    host.record.SetSectorCount(40960);
    host.record.SetPrimary(1);
    host.record.SetDriveLetter('*');
    host.record.SetFileSystemName("NTFS");
    host.record.SetFileSystemType(kFsNtfs);
    host.record.SetClusterBytes(4096);
  };
  FakeHost first;
  ASSERT_NE(FirstGapOf(0), nullptr);
  recordFor(first, FirstGapOf(0));
  EXPECT_EQ(ApplyCreate(first.record, first), 0);
  EXPECT_TRUE(first.messages.empty());
  std::vector<test::ToolPartition> parts;
  ASSERT_TRUE(test::SfdiskDump(img, &parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].size, 40960u);

  DiskManager::Instance().Refresh();
  const std::string before = test::ImageHead(img, 1 << 20);
  FakeHost second;
  IPartitionManagerItemInterface* rest = FirstGapOf(0);
  ASSERT_NE(rest, nullptr);
  recordFor(second, rest);
  EXPECT_EQ(ApplyCreate(second.record, second), kErrRemovableOnePartition);
  EXPECT_EQ(
      second.messages,
      (std::vector<Message>{{"Create Partition", "RemovableMedia can only create a partition"}}));
  EXPECT_EQ(second.reloads, 0);
  EXPECT_EQ(test::ImageHead(img, 1 << 20), before);
}

TEST_F(ApplyFailureTest, FailedFormatWritesNoTable) {
  const std::string img = MakeImage("small.img", 64, "label: dos\n");
  UseDrives({{img, 512, false}});
  std::string tableBefore;
  test::RunTool({"sfdisk", "-d", img}, "", &tableBefore);
  const std::string mbrBefore = test::ImageHead(img, 512);
  FakeHost host;
  host.record.SetPartitionItem(FirstGapOf(0));
  ASSERT_NE(host.record.m_pPartitionItem, nullptr);
  // 20,000 sectors hold far fewer than the 65,525 clusters FAT32 needs.
  host.record.SetStartSector(host.record.m_pPartitionItem->GetStartSector());
  host.record.SetSectorCount(20000);
  host.record.SetPrimary(1);
  host.record.SetDriveLetter('*');
  host.record.SetFileSystemName("FAT32");
  host.record.SetFileSystemType(kFsFat32);
  host.record.SetClusterBytes(512);
  EXPECT_EQ(ApplyCreate(host.record, host), kErrFormatVolume);
  // The formatter's own reason follows on a second line.
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{"Create Partition",
                                   "Failed to format volume\nThis drive is too small for FAT32"}}));
  EXPECT_EQ(test::ImageHead(img, 512), mbrBefore);
  std::string tableAfter;
  test::RunTool({"sfdisk", "-d", img}, "", &tableAfter);
  EXPECT_EQ(tableAfter, tableBefore);
}

// A create that made and formatted its partition but could not give it
// its letter says what it did and where the partition is, and why the
// letter is missing; it fails all the same, since a letter was asked for.
TEST_F(ApplyFailureTest, LetterThatCannotBeGivenNamesTheCreatedPartition) {
  const std::string img =
      MakeImage("letter.img", 64, "label: dos\nstart=2048, size=8192, type=7\n");
  // The slots would live below a plain file: no folder can be made there.
  const std::string file = m_dir.File("not-a-folder");
  std::ofstream(file) << "x";
  const char* oldRoot = getenv("DISKFORMATTER_LETTER_ROOT");
  const std::string keep = oldRoot != nullptr ? oldRoot : "";
  setenv("DISKFORMATTER_LETTER_ROOT", (file + "/letters").c_str(), 1);
  UseDrives({{img, 512, false}});
  FakeHost host;
  IPartitionManagerItemInterface* gap = FirstGapOf(0);
  ASSERT_NE(gap, nullptr);
  host.record.SetPartitionItem(gap);
  host.record.SetStartSector(gap->GetStartSector());
  host.record.SetSectorCount(20 << 11);
  host.record.SetPrimary(1);
  host.record.SetDriveLetter('K');
  host.record.SetFileSystemName("NTFS");
  host.record.SetFileSystemType(kFsNtfs);
  host.record.SetClusterBytes(4096);
  const uint64_t start = gap->GetStartSector();
  EXPECT_EQ(ApplyCreate(host.record, host), kErrMountVolume);
  if (oldRoot != nullptr)
    setenv("DISKFORMATTER_LETTER_ROOT", keep.c_str(), 1);
  else
    unsetenv("DISKFORMATTER_LETTER_ROOT");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, "Create Partition");
  const std::string& text = host.messages[0].second;
  EXPECT_EQ(text.rfind("Failed to mount volume\nPartition created and formatted as Disk 0 item 1; "
                       "the drive letter could not be given: ",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.find('\n'), text.rfind('\n')) << text;
  // The partition is there, formatted, as the message says.
  std::vector<test::ToolPartition> table = test::SfdiskDump(img);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].start, start);
  std::string fs;
  test::RunTool(
      {"blkid", "-p", "-O", std::to_string(start * 512), "-o", "value", "-s", "TYPE", img}, "",
      &fs);
  EXPECT_EQ(fs, "ntfs\n");
}

TEST_F(ApplyFailureTest, RefusedTableWriteStillWaitsAndReloads) {
  // A gap that starts at sector 2^32, where an MBR entry cannot point.
  const std::string img = m_dir.File("huge.img");
  ASSERT_TRUE(test::MakeSparseFile(img, (4294967296ull << 9) + (200ull << 20)));
  ASSERT_EQ(test::RunTool({"sfdisk", "-q", "--no-reread", "--no-tell-kernel", img},
                          "label: dos\nstart=2048, size=4294965248, type=83\n"),
            0);
  UseDrives({{img, 512, false}});
  std::string tableBefore;
  test::RunTool({"sfdisk", "-d", img}, "", &tableBefore);
  FakeHost host;
  IPartitionManagerItemInterface* gap = FirstGapOf(0);
  ASSERT_NE(gap, nullptr);
  ASSERT_EQ(gap->GetStartSector(), 4294967296ull);
  host.record.SetPartitionItem(gap);
  host.record.SetStartSector(gap->GetStartSector());
  host.record.SetSectorCount(50 << 11);
  host.record.SetPrimary(1);
  host.record.SetDriveLetter('*');
  host.record.SetFileSystemName("NTFS");
  host.record.SetFileSystemType(kFsNtfs);
  host.record.SetClusterBytes(4096);
  EXPECT_EQ(ApplyCreate(host.record, host), kErrMbr4GSectorLimit);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{"Create Partition", "MBR disks can use the 4G sector number"}}));
  EXPECT_EQ(host.waits, std::vector<int>{2000});
  EXPECT_EQ(host.reloads, 1);
  std::string tableAfter;
  test::RunTool({"sfdisk", "-d", img}, "", &tableAfter);
  EXPECT_EQ(tableAfter, tableBefore);
}

TEST_F(ApplyFailureTest, FormatOfAnUnknownVolumeReturnsSilently) {
  const std::string img = MakeImage("one.img", 64, "label: dos\nstart=2048, size=81920, type=7\n");
  UseDrives({{img, 512, false}});
  IPartitionMangerInterface* m = DiskManager::Instance().FindDiskItem(0)->GetPartitionManager();
  IPartitionManagerItemInterface* part = nullptr;
  for (uint32_t i = 0; i < m->GetItemCount(); ++i) {
    if (!m->GetItem(i)->IsFree()) part = m->GetItem(i);
  }
  ASSERT_NE(part, nullptr);
  MountPointList::Instance().SetRecordsForTest({});
  const std::string before = test::ImageHead(img, 64 << 20);
  FakeHost host;
  host.record.SetPartitionItem(part);
  host.record.SetFileSystemName("NTFS");
  host.record.SetClusterBytes(4096);
  EXPECT_EQ(ApplyFormat(host.record, host), kApplyNothingDone);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.reloads, 0);
  EXPECT_EQ(test::ImageHead(img, 64 << 20), before);
}

// The window's model is older than the disk: another program rewrote the
// table after the disks were read. Under the lock both sequences read the
// table again and refuse; the other program's table and the bytes of the
// partition it made stay as they were.
TEST_F(ApplyFailureTest, StaleModelIsRefusedUnderTheLock) {
  const std::string img =
      MakeImage("stale.img", 64, "label: dos\nstart=2048, size=20480, type=7\n");
  UseDrives({{img, 512, false}});
  IPartitionManagerItemInterface* gap = FirstGapOf(0);
  ASSERT_NE(gap, nullptr);
  IPartitionMangerInterface* m = DiskManager::Instance().FindDiskItem(0)->GetPartitionManager();
  IPartitionManagerItemInterface* part = m->GetItem(0);
  ASSERT_FALSE(part->IsFree());
  // Another program adds a partition in the gap and writes into it.
  ASSERT_EQ(test::RunTool({"sfdisk", "-q", "--no-reread", "--no-tell-kernel", "-a", img},
                          "start=40960, size=40960, type=83\n"),
            0);
  {
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(41000 * 512);
    f << "another program's data";
  }
  const std::string before = test::ImageHead(img, 64 << 20);
  const std::string changed = "disk 1 (" + img +
                              "): the partition table changed since the disks were read; reload "
                              "the disks and try again";

  FakeHost host;
  host.record.SetPartitionItem(gap);
  host.record.SetStartSector(gap->GetStartSector());
  host.record.SetSectorCount(40960);
  host.record.SetPrimary(1);
  host.record.SetDriveLetter('*');
  host.record.SetFileSystemName("NTFS");
  host.record.SetFileSystemType(kFsNtfs);
  host.record.SetClusterBytes(4096);
  EXPECT_EQ(ApplyCreate(host.record, host), kErrInvalidParams);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{{"Create Partition", changed + "; nothing was written"}}));
  EXPECT_EQ(host.reloads, 1);
  EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before);

  // The format sequence on the stale model of the same kind.
  UseDrives({{img, 512, false}});
  part = DiskManager::Instance().FindDiskItem(0)->GetPartitionManager()->GetItem(0);
  ASSERT_TRUE(test::RunTool(
                  {"sfdisk", "-q", "--no-reread", "--no-tell-kernel", "--delete", img, "2"}) == 0);
  const std::string before2 = test::ImageHead(img, 64 << 20);
  FakeHost host2;
  host2.record.SetPartitionItem(part);
  host2.record.SetFileSystemName("NTFS");
  host2.record.SetClusterBytes(4096);
  host2.record.SetDriveLetter('*');
  EXPECT_EQ(ApplyFormat(host2.record, host2), kErrInvalidParams);
  EXPECT_EQ(host2.messages, (std::vector<Message>{{"Format Partition", changed}}));
  EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before2);
}

// A create request on a disk whose table is damaged (overlapping primaries,
// written byte by byte) is refused before the dialog, naming the disk and
// the first problem; nothing is written.
TEST_F(ApplyFailureTest, DamagedTableRefusesTheCreateBeforeTheDialog) {
  const std::string img = MakeImage("overlap.img", 64, "label: dos\n");
  {
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    const unsigned char entries[32] = {
        0, 0, 0, 0, 0x07, 0, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x50, 0, 0,   // 2048, 20480
        0, 0, 0, 0, 0x0B, 0, 0, 0, 0x20, 0x4E, 0, 0, 0x30, 0x75, 0, 0};  // 20000, 30000
    f.seekp(446);
    f.write(reinterpret_cast<const char*>(entries), sizeof entries);
  }
  UseDrives({{img, 512, false}});
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(0);
  ASSERT_NE(disk, nullptr);
  EXPECT_FALSE(disk->IsTableTrusted());
  const std::string problem = disk->FirstTableProblem();
  EXPECT_NE(problem.find("overlaps"), std::string::npos) << problem;
  const std::string before = test::ImageHead(img, 64 << 20);
  FakeHost host;
  host.selected = FirstGapOf(0);
  ASSERT_NE(host.selected, nullptr);
  host.dialogResult = 1;
  EXPECT_EQ(OnOperationRequest(0, host), kRequestRefused);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{
                {"Create Partition", "disk 1 (" + img +
                                         "): the partition table is damaged, so no table is "
                                         "written to this disk: " +
                                         problem + "; nothing was written"}}));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(host.reloads, 0);
  EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before);
}

}  // namespace
}  // namespace zt
