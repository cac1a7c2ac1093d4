// CFormat::Format on real partition items of image disks: which formatter a
// file system name selects, what reaches the volume (label, hidden sectors),
// and that the partition table is never touched.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/byte_order.h"
#include "base/error_table.h"
#include "disk/disk_source.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/image_device.h"
#include "tests/support/listed_disks.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// A test calls MakeDisk, then UseDrives, then FirstPartition, since the partition item comes from
// the drives listed last.
class FormatDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  }
  void TearDown() override {
    // Leave no drive of ours behind for other tests of the process.
    ClearListedDrives();
  }

  // An image of bytes with one primary FAT32-type partition at start.
  std::string MakeDisk(const std::string& name, uint64_t bytes, uint64_t start, uint64_t sectors) {
    std::string path = m_dir.File(name);
    // The checks here are EXPECT because ASSERT needs a function returning void; after a failure
    // the path is still returned.
    EXPECT_TRUE(MakeSparseFile(path, bytes));
    const std::string table =
        "start=" + std::to_string(start) + ", size=" + std::to_string(sectors) + ", type=c";
    CommandResult r = RunCommand("echo " + Quote(table) + " | sfdisk -q " + Quote(path));
    EXPECT_EQ(r.status, 0) << r.output;
    return path;
  }

  // A path's position becomes its drive number: the third path is drive 2.
  void UseDrives(const std::vector<std::string>& paths) {
    std::vector<DriveSpec> drives;
    for (const auto& p : paths) {
      DriveSpec d;
      d.path = p;
      drives.push_back(d);
    }
    ListDrives(drives);
  }

  // The result has n bytes whatever happens: bytes that could not be read stay 0, and no error is
  // reported.
  static std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t offset, size_t n) {
    std::vector<uint8_t> out(n);
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
    return out;
  }

  TempDir m_dir;
};

TEST_F(FormatDispatch, FatNamesChooseTheFatType) {
  // The type field sits at 0x36 in FAT12 and FAT16 boot sectors and 28 bytes later, at 0x52, in
  // FAT32 ones, whose parameter block is longer. It is padded with spaces to eight characters, and
  // all eight are compared.
  const struct {
    const char* name;
    uint32_t spc;
    uint64_t sectors;
    const char* fsType;  // at the FAT type's field
    size_t fsTypeOffset;
  } cases[] = {
      {"FAT32", 8, 2097152, "FAT32   ", 0x52}, {"FAT", 8, 2097152, "FAT32   ", 0x52},
      {"fat32", 8, 2097152, "FAT32   ", 0x52}, {"Unformatted", 8, 2097152, "FAT32   ", 0x52},
      {"FAT16", 8, 500000, "FAT16   ", 0x36},  {"FAT12", 8, 32067, "FAT12   ", 0x36},
  };
  for (const auto& c : cases) {
    const uint64_t start = 2048;
    const std::string path = MakeDisk("fat.img", (start + c.sectors) * 512, start, c.sectors);
    UseDrives({path});
    IPartitionManagerItemInterface* partition = FirstPartition(0);
    ASSERT_NE(partition, nullptr) << c.name;
    // Taken after sfdisk wrote the table and before the format, so any change to sector 0 shows in
    // the comparison below.
    const auto mbrBefore = ReadBytes(path, 0, 512);
    CFormat format;
    ASSERT_EQ(format.Format(partition, c.name, "DISPATCH", static_cast<int32_t>(c.spc)), 0)
        << c.name;
    const auto boot = ReadBytes(path, start * 512, 512);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&boot[c.fsTypeOffset]), 8), c.fsType)
        << c.name;
    EXPECT_EQ(LoadLE32(&boot[0x1C]), start) << c.name;        // hidden sectors
    EXPECT_EQ(ReadBytes(path, 0, 512), mbrBefore) << c.name;  // table untouched
    // The offset is in bytes: sector 2048 gives 1048576.
    CommandResult probe =
        RunCommand("blkid -p -o export -O " + std::to_string(start * 512) + " " + Quote(path));
    EXPECT_NE(probe.output.find("LABEL=DISPATCH"), std::string::npos) << probe.output;
  }
}

TEST_F(FormatDispatch, LabelIsCutToElevenCharacters) {
  const std::string path = MakeDisk("label.img", (2048 + 2097152) * 512ull, 2048, 2097152);
  UseDrives({path});
  IPartitionManagerItemInterface* partition = FirstPartition(0);
  ASSERT_NE(partition, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(partition, "FAT32", "ABCDEFGHIJKLMNOP", 8), 0);
  const auto boot = ReadBytes(path, 2048 * 512, 512);
  // The root directory's first sector, taking it to start at the first data cluster: partition
  // start, plus the reserved count at 0x0E, plus two FATs of the length at 0x24. With 32 reserved
  // sectors and 1000 per FAT it would be 2048 + 32 + 2000 = 4080.
  const uint64_t root = 2048 + LoadLE16(&boot[0x0E]) + 2 * uint64_t{LoadLE32(&boot[0x24])};
  const auto entry = ReadBytes(path, root * 512, 32);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data()), 11), "ABCDEFGHIJK");
  // Attribute 0x08 marks the entry as a volume label rather than a file.
  EXPECT_EQ(entry[11], 0x08);
}

TEST_F(FormatDispatch, NtfsNamesNeverTakeTheFatPath) {
  // The partition carries type 0x0C, a FAT32 type, so the name alone has to lead to NTFS.
  for (const char* name : {"NTFS", "ntfs", "NtFsX"}) {
    const std::string path = MakeDisk("ntfs.img", (2048 + 2097152) * 512ull, 2048, 2097152);
    UseDrives({path});
    IPartitionManagerItemInterface* partition = FirstPartition(0);
    ASSERT_NE(partition, nullptr);
    CFormat format;
    const int32_t rc = format.Format(partition, name, "NTVOL", 8);
    // The NTFS formatter's own codes; kErrFormatFat would mean the FAT formatter ran.
    EXPECT_TRUE(rc == 0 || rc == kErrInvalidParams || rc == kErrFormatNtfs ||
                rc == kErrNotEnoughMemory || rc == kErrNotEnoughFreeSpace)
        << name << " " << rc;
    const auto boot = ReadBytes(path, 2048 * 512, 512);
    // Checked whatever rc is, because a failed format must not have left a FAT32 boot sector
    // either. The NTFS signature at byte 3 is required only on success.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(&boot[0x52]), 8), "FAT32   ") << name;
    if (rc == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&boot[3]), 8), "NTFS    ") << name;
    }
  }
}

// Disk numbers with a gap: drive 1 is not a usable disk, so the disk list
// holds disks 0 and 2, and a format on disk 2 must write to disk 2.
TEST_F(FormatDispatch, DiskListWithAGap) {
  const std::string disk0 = MakeDisk("d0.img", (2048 + 2097152) * 512ull, 2048, 2097152);
  const std::string disk1 = m_dir.File("d1.img");
  ASSERT_TRUE(MakeSparseFile(disk1, 4096));  // too small to be a disk
  // Start 63 differs from disk 0's 2048, so the hidden sectors field checked below also shows
  // which partition was described.
  const std::string disk2 = MakeDisk("d2.img", (63 + 2097152) * 512ull, 63, 2097152);
  UseDrives({disk0, disk1, disk2});
  // Confirms the gap the test depends on. With disks 0 and 2 listed, disk 2 sits at position 1, so
  // using a disk number as a position would miss it.
  ASSERT_EQ(DiskManager::Instance().FindDiskItem(1), nullptr);
  IPartitionManagerItemInterface* partition = FirstPartition(2);
  ASSERT_NE(partition, nullptr);
  // The first sector of disk 0's partition, where a format sent to the wrong disk would put its
  // boot sector.
  const auto untouched = ReadBytes(disk0, 2048 * 512, 512);
  CFormat format;
  ASSERT_EQ(format.Format(partition, "FAT32", "DISKTWO", 8), 0);
  EXPECT_EQ(ReadBytes(disk0, 2048 * 512, 512), untouched);
  const auto boot = ReadBytes(disk2, 63 * 512, 512);
  // FAT32 boot sectors repeat the label at 0x47, padded with spaces to 11 characters: seven
  // letters and four spaces here.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&boot[0x47]), 11), "DISKTWO    ");
  EXPECT_EQ(LoadLE32(&boot[0x1C]), 63u);
  for (const char* name : {"NTFS", "ntfs"}) {
    // The return code is ignored, since only disk 0 staying unchanged matters here.
    format.Format(partition, name, "NTTWO", 8);
    EXPECT_EQ(ReadBytes(disk0, 2048 * 512, 512), untouched) << name;
  }
}

// With no partition the name still selects the path, so each file system answers with its own
// error code.
TEST_F(FormatDispatch, NoPartitionIsRefused) {
  CFormat format;
  EXPECT_EQ(format.Format(nullptr, "FAT32", "X", 8), kErrFormatFat);
  EXPECT_EQ(format.Format(nullptr, "NTFS", "X", 8), kErrFormatNtfs);
}

}  // namespace
}  // namespace zt::test
