// The small pieces of the model: size texts, the system-drive test, the
// type tables, the file system item classes and the NTFS boot-sector test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "disk/disk_source.h"
#include "partition/fat16_file_system.h"
#include "partition/fat32_file_system.h"
#include "partition/file_system_item_factory.h"
#include "partition/file_system_type.h"
#include "partition/format_size.h"
#include "partition/mbr_partition_manager.h"
#include "partition/ntfs_file_system.h"
#include "partition/other_file_system.h"
#include "partition/partition_entry.h"
#include "partition/partition_manager_item.h"
#include "partition/system_drive_letter.h"
#include "partition/unformat_file_system.h"
#include "tests/partition/test_support.h"

namespace zt {
namespace {

// The unit is chosen from the byte count before rounding. That is why 1048575, one byte short of a
// megabyte, reads "1024.00 KB" and not "1.00 MB". The last row is one cylinder, 16065 * 512 bytes.
TEST(FormatSize, Table) {
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1073741824, "1.00 GB"},
      {42949672960, "40.00 GB"},
      {13421772800, "12.50 GB"},
      {1099511627776, "1.00 TB"},
      {8225280, "7.84 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSize(c.n), c.text) << c.n;
}

// The text printf gives for the same count, the way the views always wrote it.
std::string PrintfSize(int64_t n) {
  char text[64];
  const double d = static_cast<double>(n);
  // The thresholds compare the integer and not the double, so a count just below a unit cannot be
  // rounded up into it. Negative counts fail each test and reach the last branch.
  if (n >= int64_t{1} << 40) {
    std::snprintf(text, sizeof text, "%.2f TB", d / 1099511627776.0);
  } else if (n >= int64_t{1} << 30) {
    std::snprintf(text, sizeof text, "%.2f GB", d / 1073741824.0);
  } else if (n >= int64_t{1} << 20) {
    std::snprintf(text, sizeof text, "%.2f MB", d / 1048576.0);
  } else if (n >= int64_t{1} << 10) {
    std::snprintf(text, sizeof text, "%.2f KB", d / 1024.0);
  } else {
    // The count is cut to its low 32 bits and read as signed. This changes nothing for 0..1023,
    // but a large negative count loses its upper half: -4294967296 prints as "0 Bytes", while
    // -1025 stays "-1025 Bytes".
    std::snprintf(text, sizeof text, "%d Bytes", static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  return text;
}

TEST(FormatSize, SameDigitsAsPrintfAtEdgesTiesAndAtRandom) {
  // The fixed values cover the signs and the limits of the type. 2^53 + 1 has no exact double, so
  // FormatSize must lose the same bit as the conversion in PrintfSize.
  std::vector<int64_t> counts = {
      INT64_MIN,     -4294967296,           -1025, -1, 0, 1, 9, 10, 999, 1023, INT64_MAX,
      INT64_MAX - 1, (int64_t{1} << 53) + 1};
  for (unsigned shift : {10u, 20u, 30u, 40u, 50u, 60u}) {
    const int64_t unit = int64_t{1} << shift;
    // Odd eighths of a unit are halves of a hundredth (x.125, x.375, ...):
    // ties, and the counts beside them.
    for (int64_t m = 1; m < 4000 && m <= (INT64_MAX >> (shift - 3)) - 1; m += 2) {
      // m counts eighths of the unit, so with shift 10 and m = 9 the count is 1152 bytes, exactly
      // 1.125 KB, which printf rounds to the even digit as 1.12; m = 11 gives 1.375 and 1.38. The
      // bound on m prevents overflow: for shift 60 it is 62, and 62 * 2^57 + 1 still fits in 63
      // bits.
      const int64_t tie = m << (shift - 3);
      for (int64_t d = -1; d <= 1; ++d) counts.push_back(tie + d);
    }
    // The second bound keeps m * unit within the type. For shift 60 the quotient is 7, so only m =
    // 1 is used, and adding half a unit still fits.
    for (int64_t m = 1; m <= 1000 && m <= INT64_MAX / unit; m *= 10) {
      counts.push_back(m * unit - 1);
      counts.push_back(m * unit);
      counts.push_back(m * unit + unit / 2);
    }
  }
  // A fixed-seed generator, so a failure repeats.
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    // The state must not be zero, since shifts and XORs would keep it there for good; the seed
    // above is not.
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Shifting by 0..61 spreads the counts over all magnitudes; unshifted values would nearly all
    // land in the TB branch. With a shift of 0 the top bit can survive, which gives negative
    // counts too.
    counts.push_back(static_cast<int64_t>(x >> (x % 62)));
  }
  // ASSERT ends the test at the first mismatch, where EXPECT could print a line for each of more
  // than 200000 counts.
  for (int64_t n : counts) ASSERT_EQ(FormatSize(n), PrintfSize(n)) << n;
}

// Case doesn't matter for the letter. '*' stands for a partition without a letter and 0 for a free
// region, as the model tests show, and neither may count as the system drive.
TEST(SystemDriveLetter, OnlyTheDriveOfTheRunningSystem) {
  struct Case {
    char letter;
    int32_t want;
  } cases[] = {{'C', 1}, {'c', 1}, {'D', 0}, {'*', 0}, {0, 0}, {'z', 0}};
  for (const Case& c : cases) EXPECT_EQ(IsSystemDriveLetter(c.letter), c.want) << c.letter;
}

// A known name wins over the type byte: "FAT32" on type 0x83 is still FAT32. Otherwise the byte
// decides: 0x06, 0x07 and 0x0B give kFsUnformatted, 0x83 and 0x00 give kFsOther. So "ntfs" in
// lower case on 0x07 counts as no name at all.
TEST(PartitionTypes, FileSystemNamesMapExactlyAndCaseSensitively) {
  struct Case {
    const char* name;
    uint8_t type;
    int32_t want;
  } cases[] = {
      {"NTFS", 0x83, kFsNtfs},        {"FAT32", 0x83, kFsFat32},
      {"exFAT", 0x07, kFsExfat},      {"FAT", 0x83, kFsFat16},
      {"ntfs", 0x07, kFsUnformatted}, {"EXFAT", 0x83, kFsOther},
      {"vfat", 0x0B, kFsUnformatted}, {"", 0x07, kFsUnformatted},
      {"", 0x83, kFsOther},           {"ext4", 0x83, kFsOther},
      {"", 0x00, kFsOther},           {"FAT16", 0x06, kFsUnformatted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMBRPartitionManager::FileSystemTypeForName(c.name, c.type), c.want)
        << c.name << " " << int(c.type);
  }
}

TEST(PartitionTypes, FifteenRecognisedTypeBytes) {
  const std::vector<int> recognised = {0x01, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0E,
                                       0x11, 0x14, 0x16, 0x17, 0x1B, 0x1C, 0x1E};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // Running through all 256 values also catches bytes wrongly accepted, such as 0x0F or 0x83.
  for (int t = 0; t < 256; ++t) {
    const bool want = std::find(recognised.begin(), recognised.end(), t) != recognised.end();
    EXPECT_EQ(CMBRPartitionManager::IsRecognizedPartitionType(static_cast<uint8_t>(t)), want) << t;
  }
}

TEST(PartitionTypes, TypeByteForNewPartitions) {
  EXPECT_EQ(CMBRPartitionManager::PartitionTypeForFileSystem(kFsFat16), 0x04);
  EXPECT_EQ(CMBRPartitionManager::PartitionTypeForFileSystem(kFsFat32), 0x0B);
  EXPECT_EQ(CMBRPartitionManager::PartitionTypeForFileSystem(kFsNtfs), 0x07);
  // Type 0 marks an empty table slot, and WriteMbrLayout refuses a record that carries it, so
  // neither of these two kinds can be written as a new partition.
  EXPECT_EQ(CMBRPartitionManager::PartitionTypeForFileSystem(kFsUnformatted), 0x00);
  EXPECT_EQ(CMBRPartitionManager::PartitionTypeForFileSystem(kFsOther), 0x00);
}

// The end sector is inclusive: 2048 + 1000 - 1 = 3047. Without figures from a file system, a
// partition counts as wholly used, while a free region, marked by the last argument, counts as
// wholly free.
TEST(PartitionEntry, EndSectorAndFigures) {
  CPartitionEntry part(2048, 1000, 2048, 512, '*', 1, 1, 0, 0);
  EXPECT_EQ(part.GetEndSector(), 3047u);
  EXPECT_EQ(part.GetTotalBytes(), 512000u);
  EXPECT_EQ(part.GetUsedBytes(), 512000u);
  EXPECT_EQ(part.GetFreeBytes(), 0u);
  EXPECT_EQ(part.IsActive(), 1);
  CPartitionEntry gap(63, 16065, 63, 512, 0, 0, 0, 0, 1);
  EXPECT_EQ(gap.GetTotalBytes(), 8225280u);
  EXPECT_EQ(gap.GetFreeBytes(), 8225280u);
  EXPECT_EQ(gap.GetUsedBytes(), 0u);
}

// Only the length is limited: 100 bytes are cut to 63. Path-like text, shell characters and UTF-8
// bytes come back as they were found, so a caller that puts a label into a command or path must do
// its own quoting.
TEST(PartitionManagerItem, LabelIsStoredAsFoundUpTo63Bytes) {
  struct Case {
    std::string found;
    std::string stored;
  } cases[] = {{"DATA", "DATA"},
               {"", ""},
               {std::string(100, 'x'), std::string(63, 'x')},
               {"../../etc; rm -rf /", "../../etc; rm -rf /"},
               {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}};
  for (const Case& c : cases) {
    VolumeInfo info;
    info.fileSystemName = "FAT32";
    info.label = c.found;
    CPartitionManagerItem item(new CPartitionEntry(2048, 1000, 2048, 512, '*', 1, 0, 0, 0), nullptr,
                               &info);
    EXPECT_EQ(std::string(item.GetVolumeLabel()), c.stored);
    EXPECT_EQ(item.GetFileSystemItem(), nullptr);
    // The probe said FAT32, but the type comes from the file system item, and with a null one it
    // is 0.
    EXPECT_EQ(item.GetFileSystemType(), 0);
  }
  // A free region has no label, whatever a probe said.
  VolumeInfo info;
  info.label = "OLD";
  CPartitionManagerItem gap(new CPartitionEntry(63, 16065, 63, 512, 0, 0, 0, 0, 1), nullptr, &info);
  EXPECT_STREQ(gap.GetVolumeLabel(), "");
}

TEST(FileSystemItems, FactoryBuildsTheClassOfTheType) {
  // The fake disk has no memory behind it, so the items must be constructible without reading any
  // sector.
  test::FakeDisk disk(nullptr);
  disk.entry.total = 100000;
  struct Case {
    int32_t type;
    // Types 1 to 5 have their own kind; 9, 0 and -7 fall back to kFsOther, so the factory returns
    // an item even for a number it doesn't know.
    int32_t reported;
  } cases[] = {{1, kFsUnformatted}, {2, kFsOther}, {3, kFsFat16}, {4, kFsFat32},
               {5, kFsNtfs},        {9, kFsOther}, {0, kFsOther}, {-7, kFsOther}};
  for (const Case& c : cases) {
    std::unique_ptr<IFileSystemItemInterface> fs(
        FileSystemItemFactory::Instance().CreateFileSystemItem(c.type, 2048, 4095, &disk));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->GetFileSystemType(), c.reported) << c.type;
    EXPECT_NE(fs->GetStorage(), nullptr);
    if (c.type == 2) {
      EXPECT_NE(dynamic_cast<COtherFileSystem*>(fs.get()), nullptr);
    }
    // Only the NTFS item judges its boot sector. Its image starts as zeros, without OEM id or 55
    // AA, and so is invalid until one is set; the other kinds report no fault whatever they hold.
    if (c.type == 5) {
      EXPECT_TRUE(fs->IsBootSectorInvalid()) << "a fresh item's image is zero";
    } else {
      EXPECT_FALSE(fs->IsBootSectorInvalid());
    }
  }
}

// A boot sector as a valid NTFS volume of 1,000,000 sectors would have.
std::vector<uint8_t> NtfsBootSector() {
  std::vector<uint8_t> s(512, 0);
  s[0] = 0xEB;
  s[1] = 0x52;
  s[2] = 0x90;
  std::memcpy(s.data() + 3, "NTFS    ", 8);
  StoreLE16(s.data() + 11, 512);
  s[13] = 8;
  // The field holds one sector less than the volume, because the backup boot sector at the end is
  // not counted.
  StoreLE64(s.data() + 40, 999999);
  StoreLE64(s.data() + 48, 4);
  // The mirror's cluster must lie within the volume: 62499 * 8 = 499992, below 999999.
  StoreLE64(s.data() + 56, 62499);
  // A negative byte n means records of 2^-n bytes; 0xF6 is -10 as a signed byte.
  s[64] = 0xF6;  // 2^10 = 1024-byte records
  s[68] = 0x01;
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

TEST(NtfsBootSector, EachConditionBreaksValidity) {
  EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(NtfsBootSector().data(), 512));
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*damage)(std::vector<uint8_t>&);
    // This is the disk's sector size as passed to the check, separate from the one stored in the
    // boot sector. The row for 4096-byte sectors damages nothing and changes only this argument.
    int32_t bps;
  } cases[] = {
      {"OEM id", [](std::vector<uint8_t>& s) { s[7] = 'X'; }, 512},
      {"sector size zero", [](std::vector<uint8_t>& s) { StoreLE16(s.data() + 11, 0); }, 512},
      {"sector size not a multiple of 512",
       [](std::vector<uint8_t>& s) { StoreLE16(s.data() + 11, 520); }, 512},
      {"no sectors", [](std::vector<uint8_t>& s) { StoreLE64(s.data() + 40, 0); }, 512},
      {"cluster size zero", [](std::vector<uint8_t>& s) { s[13] = 0; }, 512},
      {"cluster size negative", [](std::vector<uint8_t>& s) { s[13] = 0x81; }, 512},
      {"MFT at cluster 0", [](std::vector<uint8_t>& s) { StoreLE64(s.data() + 48, 0); }, 512},
      {"mirror at cluster 0", [](std::vector<uint8_t>& s) { StoreLE64(s.data() + 56, 0); }, 512},
      {"MFT past the end", [](std::vector<uint8_t>& s) { StoreLE64(s.data() + 48, 125000); }, 512},
      {"mirror past the end", [](std::vector<uint8_t>& s) { StoreLE64(s.data() + 56, 1ull << 62); },
       512},
      {"no 55 AA", [](std::vector<uint8_t>& s) { s[511] = 0; }, 512},
      {"2048-byte records", [](std::vector<uint8_t>& s) { s[64] = 0xF5; }, 512},
      {"one-cluster records", [](std::vector<uint8_t>& s) { s[64] = 1; }, 512},
      {"1024-byte records on 4096-byte sectors", [](std::vector<uint8_t>&) {}, 4096},
      {"absurd record size", [](std::vector<uint8_t>& s) { s[64] = 0x80; }, 512},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh valid sector, so its one damage is the only reason for
    // refusal. Some values sit just past a limit: MFT cluster 125000 * 8 is 1000000, one above the
    // sector count. A mirror at 2^62 times 8 would wrap to 0 in 64 bits and look in range, so the
    // check must not rely on a wrapped product. 0xF5 means 2^11 = 2048-byte records.
    std::vector<uint8_t> s = NtfsBootSector();
    c.damage(s);
    EXPECT_TRUE(CNtfsFileSystem::IsNtfsBootSectorInvalid(s.data(), c.bps)) << c.name;
  }
  // The limit is inclusive: MFT cluster x 8 = total sectors is still valid.
  std::vector<uint8_t> edge = NtfsBootSector();
  // 100000 * 8 is exactly 800000, so a strict comparison would wrongly refuse this sector.
  StoreLE64(edge.data() + 40, 800000);
  StoreLE64(edge.data() + 48, 100000);
  EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(edge.data(), 512));
  // 0x80 is 128 sectors per cluster: 64 KiB clusters on 512-byte sectors.
  std::vector<uint8_t> wide = NtfsBootSector();
  // 0x80 is accepted here although 0x81 is refused above as negative, so the check cannot simply
  // treat the byte as signed.
  wide[13] = 0x80;
  // The mirror has to move with the larger clusters: 62499 * 128 would pass the end of the volume,
  // while 7000 * 128 = 896000 stays inside.
  StoreLE64(wide.data() + 56, 7000);
  EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(wide.data(), 512));
  // 4096-byte records on 4096-byte sectors are one sector.
  std::vector<uint8_t> big = NtfsBootSector();
  StoreLE16(big.data() + 11, 4096);
  // 0xF4 is -12, which gives 2^12 = 4096-byte records.
  big[64] = 0xF4;
  EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(big.data(), 4096));
}

TEST(NtfsBootSector, MkntfsBootSectorIsValid) {
  if (!test::HaveTool("mkntfs")) GTEST_SKIP() << "mkntfs is not installed";
  test::TempDir dir;
  const std::string image = dir.File("ntfs.img");
  test::MakeSparseFile(image, 64ull << 20);
  std::string out;
  // The target is a plain file and not a block device, which mkntfs accepts only when forced with
  // -F.
  ASSERT_EQ(
      test::RunTool({"mkntfs", "-Q", "-F", "-q", "-s", "512", "-c", "4096", "-L", "DATA", image},
                    "", &out),
      0);
  std::vector<uint8_t> sector(512);
  std::ifstream in(image, std::ios::binary);
  in.read(reinterpret_cast<char*>(sector.data()), 512);
  CNtfsFileSystem fs(nullptr, 512);
  // Checking before and after the image is set shows that the answer follows the stored bytes. If
  // the read had failed, the buffer would still be zeros and the second check would fail.
  EXPECT_TRUE(fs.IsBootSectorInvalid());
  fs.SetBootSectorImage(sector.data(), sector.size());
  EXPECT_FALSE(fs.IsBootSectorInvalid());
}

}  // namespace
}  // namespace zt
