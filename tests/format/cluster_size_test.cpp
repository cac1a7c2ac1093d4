/*
 * Checks how a cluster size in bytes is found, either from a size name or from file system type,
 * sector size and sector count. The name "Default" leads to the same computation as the direct
 * call, so both tables share some inputs: FAT32 with 68544 sectors of 512 bytes gives 512 in each.
 * Edges are tested in pairs, on both sides of a threshold.
 */
#include "format/cluster_size.h"

#include <gtest/gtest.h>

#include "partition/file_system_type.h"

namespace zt {
namespace {

struct NameCase {
  const char* name;
  int32_t type;
  // Bytes per sector. It matters for a computed default, while a named size is absolute: "8K"
  // gives 8192 with 4096-byte sectors too.
  int32_t bps;
  uint64_t sectors;
  uint32_t bytes;
};

TEST(ClusterSizeFromName, NamesOfTheTable) {
  // The names "4KB" and "1KB" expect 4096, which is also the default for their types at 1 << 20
  // sectors. An empty or null name gives 0 instead.
  const NameCase cases[] = {
      {"Default", kFsFat32, 512, 68544, 512},
      {"default", kFsFat32, 512, 68544, 512},  // any case computes the default
      {"DEFAULT", kFsNtfs, 512, 7340033, 512},
      {"512Bytes", kFsFat32, 512, 1 << 20, 512},
      {"1K", kFsFat32, 512, 1 << 20, 1024},
      {"2k", kFsFat32, 512, 1 << 20, 2048},
      {"4K", kFsNtfs, 512, 1 << 20, 4096},
      {"8K", kFsFat32, 4096, 1 << 20, 8192},
      {"16K", kFsFat32, 512, 1 << 20, 16384},
      {"32K", kFsFat32, 512, 1 << 20, 32768},
      {"64k", kFsFat32, 512, 1 << 20, 65536},
      {"4KB", kFsFat32, 512, 1 << 20, 4096},  // in no entry
      {"1KB", kFsNtfs, 512, 1 << 20, 4096},
      {"", kFsFat32, 512, 1 << 20, 0},
      {nullptr, kFsFat32, 512, 1 << 20, 0},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, so the null case needs a text of its own.
    EXPECT_EQ(ClusterSizeFromName(c.name, c.type, c.bps, c.sectors), c.bytes)
        << (c.name ? c.name : "(null)");
  }
}

TEST(ClusterSizeNames, TenEntriesInOrder) {
  int32_t count = 0;
  const ClusterSizeName* names = ClusterSizeNames(&count);
  // Has to stop the test on failure, because the loop below reads ten entries whatever the count
  // is. The tenth has an empty name and is included in the count.
  ASSERT_EQ(count, 10);
  const char* expected[] = {"Default", "512Bytes", "1K", "2K", "4K", "8K", "16K", "32K", "64K", ""};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(names[i].name, expected[i]);
}

struct DefaultCase {
  int32_t type;
  int32_t bps;
  uint64_t sectors;
  uint32_t bytes;
};

TEST(DefaultClusterSize, Fat32NtfsAndGeneric) {
  // FAT32 rows are chosen by sector count and yield sectors per cluster. From 16777152 sectors on
  // that is 16, hence 8192 bytes with 512-byte sectors and 65536 with 4096-byte ones. For NTFS,
  // 7340032 sectors of 512 bytes still take 8 sectors per cluster, and one sector more drops that
  // to 1.
  const DefaultCase cases[] = {
      // FAT32, 512-byte sectors: table rows and their edges.
      {kFsFat32, 512, 68543, 4096},
      {kFsFat32, 512, 68544, 512},
      {kFsFat32, 512, 133055, 512},
      {kFsFat32, 512, 133056, 1024},
      {kFsFat32, 512, 264096, 2048},
      {kFsFat32, 512, 526176, 4096},
      {kFsFat32, 512, 16777151, 4096},
      {kFsFat32, 512, 16777152, 8192},
      {kFsFat32, 512, 33554304, 16384},
      {kFsFat32, 512, 67108608, 32768},
      {kFsFat32, 512, 268435440, 65536},
      {kFsFat32, 512, 4294967166, 65536},
      {kFsFat32, 512, 4294967167, 4096},  // beyond the last row
      // FAT32, 4096-byte sectors: 128 sectors would exceed 256 KiB, so 64.
      {kFsFat32, 4096, 268435440, 262144},
      {kFsFat32, 4096, 68544, 4096},
      {kFsFat32, 4096, 16777152, 65536},
      // NTFS, 512-byte sectors.
      {kFsNtfs, 512, 7340032, 4096},
      {kFsNtfs, 512, 7340033, 512},
      {kFsNtfs, 512, uint64_t{1} << 29, 512},
      {kFsNtfs, 512, (uint64_t{1} << 29) + 1, 1024},
      {kFsNtfs, 512, uint64_t{1} << 30, 1024},
      {kFsNtfs, 512, (uint64_t{1} << 30) + 1, 2048},
      {kFsNtfs, 512, uint64_t{1} << 31, 2048},
      {kFsNtfs, 512, (uint64_t{1} << 31) + 1, 4096},
      // NTFS, 4096-byte sectors: thresholds scale by 8.
      {kFsNtfs, 4096, 8 * 7340032, 32768},
      {kFsNtfs, 4096, 8 * 7340032 + 1, 4096},
      // Every other type: 8 sectors.
      {kFsFat16, 512, 1 << 20, 4096},
      {kFsUnformatted, 4096, 1 << 20, 32768},
      {kFsOther, 512, 0, 4096},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultClusterSize(c.type, c.bps, c.sectors), c.bytes)
        << "type " << c.type << " bps " << c.bps << " sectors " << c.sectors;
  }
}

}  // namespace
}  // namespace zt
