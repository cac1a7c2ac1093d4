/*
 * Checks the rules a partition dialog applies to its input: the file systems offered for a gap,
 * text filters, slider range, size limits and final placement. The numbers build on each other: a
 * gap in bytes becomes a slider in whole MiB, the limits for file system and cluster cap its
 * maximum, and the chosen offset and size in MiB become sectors. The functions take plain values
 * and share no state here, so the tests can run in any order.
 */
#include "app/partition_choices.h"

#include <gtest/gtest.h>

#include "partition/file_system_type.h"

namespace zt {
namespace {

TEST(PartitionChoices, Lists) {
  EXPECT_EQ(DialogFileSystemChoices(), (std::vector<std::string>{"FAT32", "NTFS", "exFAT"}));
  // Each count here sits just under a threshold, so one choice drops out at a time: FAT32 first,
  // then NTFS, then exFAT.
  EXPECT_EQ(FileSystemChoices(68543), (std::vector<std::string>{"NTFS", "exFAT"}));
  EXPECT_EQ(FileSystemChoices(16064), (std::vector<std::string>{"exFAT"}));
  EXPECT_EQ(FileSystemChoices(2047), (std::vector<std::string>{}));
  EXPECT_EQ(ClusterSizeChoices(), (std::vector<std::string>{"Default", "512Bytes", "1K", "2K", "4K",
                                                            "8K", "16K", "32K", "64K"}));
}

TEST(PartitionChoices, Filters) {
  // The label is cut at the first forbidden character rather than having it removed: "a<b>c|d"
  // gives "a", not "abcd".
  const std::pair<const char*, const char*> labels[] = {
      {"abc:def", "abc"}, {"New Volume", "New Volume"},
      {"a/b", "a"},       {"x\\y", "x"},
      {"*", ""},          {"q?", "q"},
      {"\"q", ""},        {"a<b>c|d", "a"},
      {"", ""},           {"../../etc", ".."},
  };
  for (const auto& [in, out] : labels) EXPECT_EQ(FilterLabel(in), out) << in;
  // Only the leading run of digits survives, so "12a4" gives 12 and not 124, and a minus sign in
  // front leaves nothing.
  EXPECT_EQ(FilterDigits("12a4"), "12");
  EXPECT_EQ(FilterDigits("1.5"), "1");
  EXPECT_EQ(FilterDigits("-3"), "");
}

TEST(PartitionChoices, FileSystemTypeKeepsPreviousForOtherNames) {
  EXPECT_EQ(FileSystemTypeFromName("FAT32", 0), kFsFat32);
  EXPECT_EQ(FileSystemTypeFromName("NTFS", 4), kFsNtfs);
  EXPECT_EQ(FileSystemTypeFromName("FAT16", 4), kFsFat16);
  // Names match by exact case, and an unknown one returns the second argument unchanged.
  EXPECT_EQ(FileSystemTypeFromName("FAT", 5), 5);
  EXPECT_EQ(FileSystemTypeFromName("ntfs", 4), 4);
}

TEST(PartitionChoices, SliderOfAGap) {
  GapSlider s = SliderForGap(10000 * kMiB);
  EXPECT_TRUE(s.inMegabytes);
  EXPECT_EQ(s.minimum, 0u);
  EXPECT_EQ(s.left, 0u);
  EXPECT_EQ(s.maximum, 10000u);
  EXPECT_EQ(s.right, 10000u);
  // The whole MiB the gap holds, never a MiB more.
  EXPECT_EQ(SliderForGap(100 * kMiB + kMiB / 2).maximum, 100u);
  EXPECT_EQ(SliderForGap(100 * kMiB + kMiB - 512).maximum, 100u);
  // 63 sectors short of 124 MiB is about 123.97 MiB, which rounds down to 123.
  EXPECT_EQ(SliderForGap(124 * kMiB - 63 * 512).maximum, 123u);
  EXPECT_EQ(SliderForGap(101 * kMiB).maximum, 101u);
  EXPECT_FALSE(SliderForGap(kMiB).inMegabytes);
}

TEST(PartitionChoices, SizeLimitsWith512ByteSectors) {
  struct Case {
    int32_t type;
    uint32_t clusterBytes;
    uint32_t minMB, maxMB;
  } cases[] = {
      {kFsNtfs, 4096, 7, 2097151},
      {kFsFat32, 4096, 255, 2097151},
      {kFsFat32, 32768, 2047, 2097151},
      {kFsFat32, 512, 31, 2097151},
  };
  for (const Case& c : cases) {
    SizeLimits l = SizeLimitsFor(c.type, c.clusterBytes, 512);
    EXPECT_EQ(l.minMB, c.minMB) << c.type << " " << c.clusterBytes;
    EXPECT_EQ(l.maxMB, c.maxMB) << c.type << " " << c.clusterBytes;
  }
  // "Default" means the default cluster for a partition as large as the gap:
  // a 124 MiB gap takes 2-sector clusters for FAT32, so at least 63 MiB.
  EXPECT_EQ(SizeLimitsForGap(kFsFat32, "Default", 512, 253888).minMB, 63u);
  // The smaller bound wins: 3000000 is cut to 2097151, while a 500 MiB gap stays at 500.
  GapSlider big = SliderForGap(3000000 * kMiB);
  EXPECT_EQ(LimitedMaximum(big, SizeLimitsFor(kFsNtfs, 4096, 512)), 2097151u);
  EXPECT_EQ(LimitedMaximum(SliderForGap(500 * kMiB), SizeLimitsFor(kFsNtfs, 4096, 512)), 500u);
}

TEST(PartitionChoices, PlacementInTheGap) {
  // Arguments are the gap's first sector, the sector size, then offset and size in MiB. At 512
  // bytes a MiB is 2048 sectors: 2048 + 100 * 2048 = 206848. At 4096 bytes it is 256.
  Placement p = PlaceInGap(2048, 512, 100, 500);
  EXPECT_EQ(p.startSector, 206848u);
  EXPECT_EQ(p.sectorCount, 1024000u);
  Placement q = PlaceInGap(256, 4096, 1, 2);
  EXPECT_EQ(q.startSector, 512u);
  EXPECT_EQ(q.sectorCount, 512u);
}

}  // namespace
}  // namespace zt
