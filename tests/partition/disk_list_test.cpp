// The partition model on real image files through the disk list: tables
// made by sfdisk, file systems made by mkfs.fat, mkntfs and mkfs.ext4, and
// tables we write read back by sfdisk.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/error_table.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/disk_type.h"
#include "disk/mount_point_list.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/mbr_partition_manager.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/partition/test_support.h"

namespace zt {
namespace {

using test::TempDir;
using test::ToolPartition;

// One expected line of the partition list, in sectors. The flags are ints because they are
// compared directly with the 0 or 1 the model returns.
struct Row {
  uint64_t start;
  uint64_t count;
  int free;
  int primary;
  int active;
  int32_t fileSystem;  // 0 for a free region
  const char* label;
};

// Each test builds an image in m_dir, lets Open point the global DiskManager at it, and checks the
// model or the bytes on disk. DiskManager outlives the tests, so the source set in one test would
// carry over to the next without TearDown.
class DiskList : public testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs.
    for (const char* tool : {"sfdisk", "mkfs.fat", "mkntfs", "mkfs.ext4"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_FALSE(m_dir.path().empty());
  }
  void TearDown() override {
    // Leave no drive behind for the next test.
    DiskManager::SetSource(DiskSource::Named({}));
    // SetSource is followed by Refresh here as in Open. TearDown runs before m_dir is destroyed,
    // so the list moves off the images before their directory goes.
    DiskManager::Instance().Refresh();
  }

  // Formats a file system of `sectors` sectors in a separate image and
  // copies it into the disk image at `start`.
  void Format(const std::string& image, uint64_t start, uint64_t sectors,
              const std::vector<std::string>& argv) {
    // Every call uses the same scratch name, which works because the file is removed once it is
    // copied. The sizes assume 512-byte sectors. A failed ASSERT in here leaves only this helper,
    // not the test that called it.
    const std::string part = m_dir.File("part.img");
    test::MakeSparseFile(part, sectors * 512);
    std::vector<std::string> cmd = argv;
    cmd.push_back(part);
    std::string out;
    ASSERT_EQ(test::RunTool(cmd, "", &out), 0) << argv[0];
    ASSERT_TRUE(test::CopyInto(part, image, start * 512));
    ::unlink(part.c_str());
  }

  // Makes the image the only drive and returns its partition manager, or null unless exactly one
  // disk is listed. The manager is reached through DiskManager, so callers do not delete it. Tests
  // call this again after CreatePartition to look at the table as it is read afresh.
  IPartitionMangerInterface* Open(const std::string& image, bool removable = false,
                                  int32_t sectorSize = 512) {
    DriveSpec driveSpec;
    driveSpec.path = image;
    driveSpec.removable = removable;
    driveSpec.sectorSize = sectorSize;
    DiskManager::SetSource(DiskSource::Named({driveSpec}));
    DiskManager::Instance().Refresh();
    if (DiskManager::Instance().GetDiskCount() != 1) return nullptr;
    return DiskManager::Instance().GetDiskItem(0)->GetPartitionManager();
  }

  void ExpectRows(IPartitionMangerInterface* m, const std::vector<Row>& want) {
    ASSERT_NE(m, nullptr);
    // The count has to match before the loop, which uses the indexes of want for the model as
    // well.
    ASSERT_EQ(m->GetItemCount(), want.size());
    for (uint32_t i = 0; i < want.size(); ++i) {
      IPartitionManagerItemInterface* it = m->GetItem(i);
      const Row& w = want[i];
      EXPECT_EQ(it->GetStartSector(), w.start) << i;
      EXPECT_EQ(it->GetSectorCount(), w.count) << i;
      EXPECT_EQ(it->IsFree(), w.free) << i;
      EXPECT_EQ(it->IsPrimary(), w.primary) << i;
      EXPECT_EQ(it->IsActive(), w.active) << i;
      // File system and drive letter are compared for partitions only; a free row's fileSystem
      // value is ignored.
      if (!w.free) {
        EXPECT_EQ(it->GetFileSystemType(), w.fileSystem) << i;
        EXPECT_EQ(it->GetDriveLetter(), '*') << i;
      }
      EXPECT_STREQ(it->GetVolumeLabel(), w.label) << i;
    }
  }

  TempDir m_dir;
};

// Free rows are what lies between the listed partitions, less the room for the next EBR. The gap
// after the first logical starts at 302048 + 32768 = 334816 and stops at 360000 - 2048 = 357952,
// giving 23136 sectors. The extended partition has no row of its own, and the last free row runs
// across its end at 500000. That row stops at 524287, one short of the 524288 sectors of the
// image. The partition at 400000 is never formatted, so it is listed as unformatted despite its
// type 7.
TEST_F(DiskList, SfdiskTableWithOneMebibyteAlignment) {
  const std::string image = m_dir.File("mib.img");
  test::MakeSparseFile(image, 256ull << 20);  // 524288 sectors
  ASSERT_TRUE(test::SfdiskWrite(image,
                                "label: dos\n"
                                "start=2048, size=81920, type=c, bootable\n"
                                "start=200000, size=32768, type=7\n"
                                "start=300000, size=200000, type=f\n"
                                "start=302048, size=32768, type=6\n"
                                "start=360000, size=20000, type=83\n"
                                "start=400000, size=40000, type=7\n"));
  Format(image, 2048, 81920, {"mkfs.fat", "-F", "32", "-s", "1", "-n", "BOOTVOL", "-h", "2048"});
  Format(image, 200000, 32768,
         {"mkntfs", "-Q", "-F", "-q", "-s", "512", "-p", "200000", "-L", "WINDATA"});
  Format(image, 302048, 32768, {"mkfs.fat", "-F", "16", "-n", "LOGONE"});
  Format(image, 360000, 20000, {"mkfs.ext4", "-q", "-F", "-L", "linuxvol"});

  // sfdisk puts each EBR one MiB (2048 sectors) in front of its partition.
  ExpectRows(Open(image), {
                              {2048, 81920, 0, 1, 1, kFsFat32, "BOOTVOL"},
                              {83968, 116032, 1, 0, 0, 0, ""},
                              {200000, 32768, 0, 1, 0, kFsNtfs, "WINDATA"},
                              {232768, 67232, 1, 0, 0, 0, ""},
                              {302048, 32768, 0, 0, 0, kFsFat16, "LOGONE"},
                              {334816, 23136, 1, 0, 0, 0, ""},
                              {360000, 20000, 0, 0, 0, kFsOther, "linuxvol"},
                              {380000, 17952, 1, 0, 0, 0, ""},
                              {400000, 40000, 0, 0, 0, kFsUnformatted, ""},
                              {440000, 84287, 1, 0, 0, 0, ""},
                          });
  IPartitionMangerInterface* m = DiskManager::Instance().GetDiskItem(0)->GetPartitionManager();
  // Item 4 is the logical partition at 302048, and its EBR sits at 300000, so the distance between
  // them is 2048.
  EXPECT_EQ(m->GetItem(4)->GetPartitionEntry()->GetHiddenSectors(), 2048u);
  EXPECT_EQ(m->GetPartitionNumber(2048), 1);
  // Logical partitions are numbered from 5 even though only three of the four primary slots are
  // taken: 302048 is 5, 360000 is 6 and 400000 is 7.
  EXPECT_EQ(m->GetPartitionNumber(360000), 6);
  EXPECT_EQ(m->GetPartitionNumber(400000), 7);
  // Two primaries and the extended partition fill three slots of the table, which leaves one.
  EXPECT_EQ(m->CanCreatePrimary(), 1);
  EXPECT_EQ(m->CanCreateLogical(83968), 0) << "between two primaries";
  EXPECT_EQ(m->CanCreateLogical(232768), 1) << "before the first logical";
  EXPECT_EQ(m->CanCreateLogical(440000), 1) << "after the last logical";
}

TEST_F(DiskList, SfdiskTableWithCylinderAlignment) {
  // A cylinder is 255 heads times 63 sectors, 16065 in all. Partitions that follow a table sector
  // start one track, 63 sectors, after it.
  const uint64_t cyl = 16065;
  const std::string image = m_dir.File("cyl.img");
  test::MakeSparseFile(image, 40 * cyl * 512);
  const std::string script =
      "label: dos\n"
      "start=63, size=" +
      std::to_string(5 * cyl - 63) + ", type=b\n" + "start=" + std::to_string(5 * cyl) +
      ", size=" + std::to_string(10 * cyl) + ", type=5\n" +
      "start=" + std::to_string(5 * cyl + 63) + ", size=" + std::to_string(3 * cyl - 63) +
      ", type=7\n" + "start=" + std::to_string(8 * cyl + 63) +
      ", size=" + std::to_string(2 * cyl - 63) + ", type=83\n" +
      "start=" + std::to_string(20 * cyl) + ", size=" + std::to_string(cyl) + ", type=c\n";
  // The extended partition covers cylinders 5 to 14, with its EBRs at the start of cylinders 5 and
  // 8. The first logical therefore starts at 80325 + 63 = 80388 and ends exactly where the second
  // EBR begins, so no free row stands between the two.
  ASSERT_TRUE(test::SfdiskWrite(image, script));
  Format(image, 63, 5 * cyl - 63, {"mkfs.fat", "-F", "32", "-s", "1", "-n", "CYLFAT"});
  Format(image, 5 * cyl + 63, 3 * cyl - 63,
         {"mkntfs", "-Q", "-F", "-q", "-s", "512", "-L", "CYLNTFS"});

  // The free row at cylinder 10 joins the unused tail of the extended partition, cylinders 10 to
  // 14, with the unpartitioned cylinders 15 to 19. The 63 sectors in front of the partitions are
  // not listed as free. The last row is again one sector short of the end of the image.
  ExpectRows(Open(image), {
                              {63, 5 * cyl - 63, 0, 1, 0, kFsFat32, "CYLFAT"},
                              {5 * cyl + 63, 3 * cyl - 63, 0, 0, 0, kFsNtfs, "CYLNTFS"},
                              {8 * cyl + 63, 2 * cyl - 63, 0, 0, 0, kFsOther, ""},
                              {10 * cyl, 10 * cyl, 1, 0, 0, 0, ""},
                              {20 * cyl, cyl, 0, 1, 0, kFsUnformatted, ""},
                              {21 * cyl, 19 * cyl - 1, 1, 0, 0, 0, ""},
                          });
}

// An exFAT volume another program made is listed as exFAT, with the space
// figures of its own allocation bitmap (4 KiB clusters, all free but the
// bitmap's, the up-case table's and the root directory's).
TEST_F(DiskList, ExfatVolumeIsShownAsExfat) {
  if (!test::HaveTool("mkfs.exfat")) GTEST_SKIP() << "mkfs.exfat is not installed";
  const std::string image = m_dir.File("exfat.img");
  test::MakeSparseFile(image, 64ull << 20);
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=100000, type=7\n"));
  Format(image, 2048, 100000, {"mkfs.exfat", "-c", "4096", "-L", "EXVOL"});
  IPartitionMangerInterface* m = Open(image);
  ExpectRows(
      m, {{2048, 100000, 0, 1, 0, kFsExfat, "EXVOL"}, {102048, 131071 - 102048, 1, 0, 0, 0, ""}});
  IPartitionManagerItemInterface* it = m->GetItem(0);
  EXPECT_STREQ(GetFileSystemName(it->GetFileSystemType()), "exFAT");
  EXPECT_GT(it->GetTotalBytes(), 0u);
  EXPECT_EQ(it->GetTotalBytes() % 4096, 0u);
  // The volume has at most 100000 * 512 / 4096 = 12500 clusters, so its bitmap needs no more than
  // 1563 bytes, a single cluster. Three structures of at least one cluster each give the lower
  // bound; the upper one leaves room for a larger up-case table.
  EXPECT_GE(it->GetUsedBytes(), 3 * 4096u);
  EXPECT_LE(it->GetUsedBytes(), 8 * 4096u);
  EXPECT_EQ(it->GetFreeBytes() + it->GetUsedBytes(), it->GetTotalBytes());
}

TEST_F(DiskList, RemovableMediumWithoutTableIsOneVolume) {
  const std::string image = m_dir.File("stick.img");
  test::MakeSparseFile(image, 64ull << 20);
  std::string out;
  ASSERT_EQ(test::RunTool({"mkfs.fat", "-F", "32", "-s", "1", "-n", "STICK", image}, "", &out), 0);
  IPartitionMangerInterface* m = Open(image, /*removable=*/true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(DiskManager::Instance().GetDiskItem(0)->GetDiskType(), kDiskTypeRemovableMedia);
  // The image has 131072 sectors, and the volume is listed with one fewer, just as free regions
  // stop before the last sector. Without a table there is no slot to name, so the number is 0.
  ExpectRows(m, {{0, 131071, 0, 1, 0, kFsFat32, "STICK"}});
  EXPECT_EQ(m->GetPartitionNumber(0), 0);
}

TEST_F(DiskList, RemovableVolumeUnknownToTheVolumeListIsFoundBySectorZero) {
  // The volume list knows nothing of this medium; the file system at sector
  // 0 still makes it one volume rather than free space.
  const std::string image = m_dir.File("floppy.img");
  test::MakeSparseFile(image, 32ull << 20);
  std::string out;
  ASSERT_EQ(test::RunTool({"mkfs.fat", "-F", "16", "-n", "FLOPPY", image}, "", &out), 0);
  DriveSpec driveSpec;
  driveSpec.path = image;
  DiskManager::SetSource(DiskSource::Named({driveSpec}));
  // Empties the volume list, so the manager cannot learn of the volume from there. It is then
  // built directly on a fake disk, not through DiskManager, which keeps a Refresh from filling the
  // list again.
  MountPointList::Instance().SetRecordsForTest({});
  test::ImageDevice disk(image);
  test::FakeDisk item(&disk);
  item.drive = driveSpec;
  // 32 MiB are 65536 sectors of 512 bytes; the volume found below is expected to be one sector
  // shorter.
  item.entry.total = 65536;
  item.entry.diskNumber = 0;
  item.entry.diskType = kDiskTypeRemovableMedia;
  CMBRPartitionManager m(&item);
  ASSERT_EQ(m.Load(), 0);
  ASSERT_EQ(m.GetItemCount(), 1u);
  EXPECT_EQ(m.GetItem(0)->GetStartSector(), 0u);
  EXPECT_EQ(m.GetItem(0)->GetSectorCount(), 65535u);
  EXPECT_EQ(m.GetItem(0)->GetFileSystemType(), kFsFat16);
  EXPECT_STREQ(m.GetItem(0)->GetVolumeLabel(), "FLOPPY");
}

TEST_F(DiskList, CreatedPartitionsAreReadBackBySfdisk) {
  const std::string image = m_dir.File("create.img");
  test::MakeSparseFile(image, 512ull << 20);  // 1048576 sectors
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=100000, type=83, bootable\n"));
  std::vector<ToolPartition> listed;

  IPartitionMangerInterface* m = Open(image);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetItemCount(), 2u);
  const uint64_t gap = m->GetItem(1)->GetStartSector();
  ASSERT_EQ(gap, 102048u);
  // The fourth argument chooses primary (1) or logical (0), as the numbers read back below show:
  // this one becomes 2, the later two 5 and 6.
  ASSERT_EQ(m->CreatePartition(kFsNtfs, gap, 200000, 1, '*'), 0);

  m = Open(image);
  ASSERT_EQ(m->CanCreateLogical(302048), 1);
  // No extended partition exists yet, so this call has to create one along with the logical
  // partition. The next call then has to extend the chain.
  ASSERT_EQ(m->CreatePartition(kFsFat32, 302048, 100000, 0, '*'), 0);
  m = Open(image);
  ASSERT_EQ(m->CreatePartition(kFsFat16, 402048, 50000, 0, '*'), 0);

  ASSERT_TRUE(test::SfdiskDump(image, &listed));
  std::vector<ToolPartition> real;
  for (const ToolPartition& p : listed) {
    // Type 0x0F is the extended container. Its bounds are not checked here, so it is left out
    // before the entries are matched by index.
    if (p.type != 0x0F) real.push_back(p);
  }
  ASSERT_EQ(real.size(), 4u);
  // A logical partition gives its first 63 sectors to the EBR and the gap behind it, so its start
  // moves up and its size shrinks by the same amount. The end stays put: 302048 + 63 + 99937 =
  // 402048, where the next request begins. The FAT16 one has 49937 sectors, under 32 MiB, which
  // goes with type 0x04 for small FAT16.
  const struct {
    int number;
    uint64_t start, size;
    uint8_t type;
    bool boot;
  } want[] = {{1, 2048, 100000, 0x83, true},
              {2, 102048, 200000, 0x07, false},
              {5, 302048 + 63, 100000 - 63, 0x0B, false},
              {6, 402048 + 63, 50000 - 63, 0x04, false}};
  for (size_t i = 0; i < real.size(); ++i) {
    EXPECT_EQ(real[i].number, want[i].number) << i;
    EXPECT_EQ(real[i].start, want[i].start) << i;
    EXPECT_EQ(real[i].size, want[i].size) << i;
    EXPECT_EQ(real[i].type, want[i].type) << i;
    EXPECT_EQ(real[i].boot, want[i].boot) << i;
  }
  // And the model after a refresh says the same.
  m = Open(image);
  // Lookup is by the first data sector, 63 past the start that was passed to CreatePartition.
  EXPECT_EQ(m->GetPartitionNumber(302048 + 63), 5);
  EXPECT_EQ(m->GetPartitionNumber(402048 + 63), 6);
}

TEST_F(DiskList, CreatedPartitionsOnFourKibSectorsAreReadBackByFdisk) {
  if (!test::HaveTool("fdisk")) GTEST_SKIP() << "fdisk is not installed";
  const std::string image = m_dir.File("create4k.img");
  test::MakeSparseFile(image, 1ull << 30);  // 262144 sectors of 4096 bytes
  IPartitionMangerInterface* m = Open(image, false, 4096);
  ASSERT_NE(m, nullptr);
  // A plain file has no sector size of its own, so the 4096 comes from the DriveSpec filled in by
  // Open.
  ASSERT_EQ(DiskManager::Instance().GetDiskItem(0)->GetBytesPerSector(), 4096);
  // A blank image gets an empty table: one free region from sector 63.
  ASSERT_EQ(m->GetItemCount(), 1u);
  ASSERT_EQ(m->GetItem(0)->GetStartSector(), 63u);
  ASSERT_EQ(m->CreatePartition(kFsFat32, 63, 50000, 1, '*'), 0);
  m = Open(image, false, 4096);
  // All figures count 4096-byte sectors. Each request begins where the one before ends: 63 + 50000
  // = 50063, then 50063 + 40000 = 90063. The offset of a logical partition stays 63 sectors, here
  // 252 KiB, and is not scaled down to match the larger sectors.
  ASSERT_EQ(m->CreatePartition(kFsNtfs, 50063, 40000, 0, '*'), 0);
  m = Open(image, false, 4096);
  ASSERT_EQ(m->CreatePartition(kFsFat32, 90063, 40000, 0, '*'), 0);

  std::vector<ToolPartition> listed;
  ASSERT_TRUE(test::FdiskList4096(image, &listed));
  std::vector<ToolPartition> real;
  for (const ToolPartition& p : listed) {
    if (p.type != 0x0F) real.push_back(p);
  }
  ASSERT_EQ(real.size(), 3u);
  EXPECT_EQ(real[0].start, 63u);
  EXPECT_EQ(real[0].size, 50000u);
  EXPECT_EQ(real[0].type, 0x0B);
  EXPECT_EQ(real[1].start, 50063u + 63);
  EXPECT_EQ(real[1].size, 40000u - 63);
  EXPECT_EQ(real[1].type, 0x07);
  EXPECT_EQ(real[2].start, 90063u + 63);
  EXPECT_EQ(real[2].size, 40000u - 63);
  EXPECT_EQ(real[2].type, 0x0B);
  m = Open(image, false, 4096);
  EXPECT_EQ(m->GetPartitionNumber(90063 + 63), 6);
}

TEST_F(DiskList, DamagedChainIsListedAsFarAsItCanBeTrustedWithoutWriting) {
  const std::string image = m_dir.File("loop.img");
  test::MakeSparseFile(image, 64ull << 20);  // 131072 sectors
  ASSERT_TRUE(test::SfdiskWrite(image,
                                "label: dos\n"
                                "start=2048, size=20000, type=7\n"
                                "start=30000, size=100000, type=f\n"
                                "start=32048, size=20000, type=b\n"
                                "start=60000, size=20000, type=83\n"));
  // Make the second EBR (at 57952) link back to the first.
  std::vector<uint8_t> ebr(512);
  int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pread(fd, ebr.data(), 512, 57952ll * 512), 512);
  // The second table entry starts at byte 446 + 16 = 462 and is the link to the next EBR: type at
  // +4, relative start at +8, size at +12. The start counts from the extended partition at 30000,
  // so 0 leads back there. The type and the nonzero size make the entry count as used; a walk that
  // follows it blindly would go from 30000 to 57952 and back forever.
  ebr[446 + 16 + 4] = 0x05;
  std::memset(ebr.data() + 446 + 16 + 8, 0, 4);  // relative start 0: the first EBR
  ebr[446 + 16 + 12] = 1;
  ASSERT_EQ(::pwrite(fd, ebr.data(), 512, 57952ll * 512), 512);
  ::close(fd);
  // Taken after the damage is done, so that any difference later comes from the listing itself.
  const uint64_t before = test::FileChecksum(image);

  IPartitionMangerInterface* m = Open(image);
  ASSERT_NE(m, nullptr);
  std::vector<uint64_t> starts;
  for (uint32_t i = 0; i < m->GetItemCount(); ++i) {
    if (!m->GetItem(i)->IsFree()) starts.push_back(m->GetItem(i)->GetStartSector());
  }
  // Both logical partitions appear once: the walk keeps what it read before the link turned back,
  // and does not list 32048 a second time.
  EXPECT_EQ(starts, (std::vector<uint64_t>{2048, 32048, 60000}));

  EXPECT_EQ(test::FileChecksum(image), before) << "listing wrote to the disk";
}

TEST_F(DiskList, PartitionBeyondSector2To32IsRefusedWith19) {
  // A sparse image of 2 TiB + 1 GiB: its tail lies past sector 2^32 - 1.
  const std::string image = m_dir.File("big.img");
  const uint64_t total = (1ull << 32) + (1ull << 21);
  test::MakeSparseFile(image, total * 512);
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=4294000000, type=7\n"));
  IPartitionMangerInterface* m = Open(image);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetItemCount(), 2u);
  // The tail starts at 2048 + 4294000000 = 4294002048, still below 2^32 = 4294967296, but its end
  // lies beyond. The request is thus refused for where it ends, not for where it starts.
  IPartitionManagerItemInterface* tail = m->GetItem(1);
  ASSERT_EQ(tail->IsFree(), 1);
  std::vector<uint8_t> before(512), after(512);
  int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pread(fd, before.data(), 512, 0), 512);
  EXPECT_EQ(m->CreatePartition(kFsNtfs, tail->GetStartSector(), tail->GetSectorCount(), 1, '*'),
            kErrMbr4GSectorLimit);
  ASSERT_EQ(::pread(fd, after.data(), 512, 0), 512);
  ::close(fd);
  // Sector 0 holds the MBR, so equal bytes show that the refusal came before the table was
  // changed.
  EXPECT_EQ(before, after);
}

// Attaches an image to a free loop device and detaches it again.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    std::string out;
    // On failure m_path stays empty, which the tests check in order to skip and the destructor in
    // order to do nothing.
    if (test::RunTool({"losetup", "-f", "--show", image}, "", &out) != 0) return;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    m_path = out;
  }
  ~LoopDevice() {
    if (m_path.empty()) return;
    // The read-only flag outlives the attachment: put it back, or the next
    // user of this loop device finds it write-protected.
    if (m_readOnly) SetReadOnly(false);
    std::string ignored;
    test::RunTool({"losetup", "-d", m_path}, "", &ignored);
  }
  const std::string& path() const { return m_path; }

  // BLKROSET takes a pointer to an int and works on a descriptor opened for reading, so the flag
  // can also be cleared while the device is read-only. m_readOnly changes only when the call
  // succeeds, so the destructor undoes just what took effect.
  bool SetReadOnly(bool readOnly) {
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flag = readOnly ? 1 : 0;
    const bool ok = ::ioctl(fd, BLKROSET, &flag) == 0;
    ::close(fd);
    if (ok) m_readOnly = readOnly;
    return ok;
  }

 private:
  std::string m_path;
  bool m_readOnly = false;
};

// Returns the text of a small attribute without its newline, or an empty string when it cannot be
// read. A missing partition device thus shows up as a failed comparison.
std::string ReadSysfs(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[64];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) text.assign(buf, static_cast<size_t>(n));
  ::close(fd);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_F(DiskList, KernelLearnsTheNumbersTheTableGives) {
  // Attaching a loop device and changing its partitions need root, so an ordinary test run skips
  // this test.
  if (::geteuid() != 0 || ::access("/dev/loop-control", W_OK) != 0) {
    GTEST_SKIP() << "needs root and /dev/loop-control";
  }
  const std::string image = m_dir.File("kernel.img");
  test::MakeSparseFile(image, 128ull << 20);  // 262144 sectors
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=20000, type=7\n"));
  LoopDevice loop(image);
  if (loop.path().empty()) GTEST_SKIP() << "no loop device available";
  IPartitionMangerInterface* m = Open(loop.path());
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetItemCount(), 2u);
  // The logical partition is made first and the primary after it, yet the primary is expected as
  // number 2 and the logical as 5.
  ASSERT_EQ(m->CreatePartition(kFsFat32, 22048, 50000, 0, '*'), 0);
  m = Open(loop.path());
  ASSERT_EQ(m->CreatePartition(kFsNtfs, 72048, 50000, 1, '*'), 0);
  m = Open(loop.path());
  EXPECT_EQ(m->GetPartitionNumber(22048 + 63), 5);
  EXPECT_EQ(m->GetPartitionNumber(72048), 2);

  // For /dev/loop3 the name is loop3, and the kernel calls its partitions loop3p1, loop3p2 and so
  // on. Sysfs gives start and size in 512-byte units, so they compare directly with the table. The
  // p5 and p2 entries have to agree with the numbers the model gave above.
  const std::string name = loop.path().substr(loop.path().rfind('/') + 1);
  EXPECT_EQ(ReadSysfs("/sys/class/block/" + name + "p1/start"), "2048");
  EXPECT_EQ(ReadSysfs("/sys/class/block/" + name + "p2/start"), "72048");
  EXPECT_EQ(ReadSysfs("/sys/class/block/" + name + "p2/size"), "50000");
  EXPECT_EQ(ReadSysfs("/sys/class/block/" + name + "p5/start"), std::to_string(22048 + 63));
  EXPECT_EQ(ReadSysfs("/sys/class/block/" + name + "p5/size"), std::to_string(50000 - 63));
  // loop is a local, so it is detached before TearDown runs. The disk list has to let go of the
  // device here, while it is still attached.
  DiskManager::SetSource(DiskSource::Named({}));
  DiskManager::Instance().Refresh();
}

TEST_F(DiskList, ReadOnlyDeviceIsWriteProtected) {
  if (::geteuid() != 0 || ::access("/dev/loop-control", W_OK) != 0) {
    GTEST_SKIP() << "needs root and /dev/loop-control";
  }
  const std::string image = m_dir.File("ro.img");
  test::MakeSparseFile(image, 64ull << 20);
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=20000, type=7\n"));
  LoopDevice loop(image);
  if (loop.path().empty()) GTEST_SKIP() << "no loop device available";
  IPartitionMangerInterface* m = Open(loop.path());
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetItemCount(), 2u);
  // The disk list holds the device open for writing; then it turns
  // read-only, as a medium whose write-protect switch was moved.
  ASSERT_TRUE(loop.SetReadOnly(true));
  // The manager was loaded while the device was still writable, so the refusal has to come from
  // the state at the time of the call, not from what Open saw.
  EXPECT_EQ(m->CreatePartition(kFsFat32, m->GetItem(1)->GetStartSector(), 20000, 1, '*'),
            kErrWriteProtected);
  // Done before the image is read and before loop goes out of scope, so the disk list no longer
  // holds the device at either point.
  DiskManager::SetSource(DiskSource::Named({}));
  DiskManager::Instance().Refresh();
  std::vector<ToolPartition> listed;
  // Reads the backing file, not the loop device. A single entry means that the refused partition
  // never reached the table.
  ASSERT_TRUE(test::SfdiskDump(image, &listed));
  EXPECT_EQ(listed.size(), 1u) << "the table is unchanged";
}

}  // namespace
}  // namespace zt
