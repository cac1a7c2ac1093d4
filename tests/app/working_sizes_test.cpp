// The sizes a create can really be given, and FAT labels as FAT stores
// them. What these numbers produce on disk is judged by fsck.fat and blkid
// in the command-line tests; here the edges of the rules.
#include <gtest/gtest.h>

#include "app/partition_choices.h"
#include "partition/file_system_type.h"

namespace zt {
namespace {

TEST(WorkingSizes, WholeMegabytesOfTheGapAndTheNewPartitionsCluster) {
  struct Case {
    int32_t fs;
    const char* cluster;
    int32_t bps;
    uint64_t gapBytes;
    uint64_t lost;
    uint32_t minMB;
    uint32_t maxMB;
  };
  const uint64_t odd = 614338ull * 512;  // 299.97 MB
  const Case cases[] = {
      // 33 MiB would take the Default 4 KB clusters (below 68,544 sectors)
      // and hold too few; from 34 MiB on it takes 512-byte clusters.
      {kFsFat32, "Default", 512, odd, 0, 34, 299},
      {kFsFat32, "Default", 512, odd, 63, 34, 299},
      {kFsNtfs, "Default", 512, odd, 0, 8, 299},  // 16,065 sectors, rounded up
      {kFsNtfs, "Default", 4096, 600 * kMiB, 0, 63, 600},
      // 65,525 clusters of 8 sectors, 32 reserved sectors and two FATs of
      // 512 sectors: 525,256 sectors, 256.5 MiB.
      {kFsFat32, "4K", 512, 1000 * kMiB, 0, 257, 1000},
      // 512-byte clusters: 268,435,445 clusters and two FATs of 1 GiB end
      // at 133,120 MiB, where the count passes FAT32's maximum.
      {kFsFat32, "512Bytes", 512, 200000 * kMiB, 0, 33, 133120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cluster) + " " + std::to_string(c.fs) + " " + std::to_string(c.bps));
    const WorkingSizes s = WorkingSizesForGap(c.fs, c.cluster, c.bps, c.gapBytes, c.lost);
    ASSERT_TRUE(s.any);
    EXPECT_EQ(s.minMB, c.minMB);
    EXPECT_EQ(s.maxMB, c.maxMB);
    const uint64_t spm = kMiB / static_cast<uint64_t>(c.bps);
    EXPECT_TRUE(PartitionSizeWorks(c.fs, c.cluster, c.bps, s.minMB * spm, c.lost));
    EXPECT_FALSE(PartitionSizeWorks(c.fs, c.cluster, c.bps, (s.minMB - 1) * spm, c.lost));
    EXPECT_TRUE(PartitionSizeWorks(c.fs, c.cluster, c.bps, s.maxMB * spm, c.lost));
  }
  // A cluster smaller than the sector, or a gap too small for the file
  // system: no size works, and none is offered.
  EXPECT_FALSE(WorkingSizesForGap(kFsFat32, "512Bytes", 4096, 1000 * kMiB, 0).any);
  EXPECT_FALSE(WorkingSizesForGap(kFsFat32, "Default", 512, 33 * kMiB + kMiB / 2, 0).any);
  EXPECT_FALSE(WorkingSizesForGap(kFsNtfs, "Default", 512, 7 * kMiB, 0).any);
}

TEST(FatLabel, StoredUpperCaseAndRefusedWhereFatCannotHoldIt) {
  const std::pair<const char*, const char*> stored[] = {
      {"", ""},
      {"abc", "ABC"},
      {"New Volume", "NEW VOLUME"},
      {"a-b_c!#$%&'", "A-B_C!#$%&'"},
      {"  x ", "  X "},
      {"(){}^~@`", "(){}^~@`"},
  };
  for (const auto& [in, out] : stored) {
    std::string label, refused;
    EXPECT_TRUE(FatVolumeLabel(in, &label, &refused)) << in << ": " << refused;
    EXPECT_EQ(label, out);
  }
  const std::pair<std::string, std::string> refusedCases[] = {
      {"a*b", "cannot hold '*'"},
      {"a?", "cannot hold '?'"},
      {".", "cannot hold '.'"},
      {",", "cannot hold ','"},
      {";", "cannot hold ';'"},
      {"+", "cannot hold '+'"},
      {"=", "cannot hold '='"},
      {"[", "cannot hold '['"},
      {"]", "cannot hold ']'"},
      {"\"", "cannot hold '\"'"},
      {"<>", "cannot hold '<'"},
      {"|", "cannot hold '|'"},
      {std::string("a\0b", 3), "cannot hold control character 0x00"},
      {"\x1f", "cannot hold control character 0x1F"},
      {"\x7f", "cannot hold control character 0x7F"},
      {"\xc3\xa9", "cannot hold '\xc3\xa9' (U+00E9)"},
      {"\xe2\x82\xac", "cannot hold '\xe2\x82\xac' (U+20AC)"},
      {"\xf0\x9f\x98\x80", "cannot hold '\xf0\x9f\x98\x80' (U+1F600)"},
      {"AB\xc3", "cannot hold byte 0xC3 (not a whole UTF-8 character)"},
      {"\xe2\x82", "cannot hold byte 0xE2 (not a whole UTF-8 character)"},
      {"\x80", "cannot hold byte 0x80 (not a whole UTF-8 character)"},
      {"\xc0\xaf", "cannot hold byte 0xC0 (not a whole UTF-8 character)"},
      {"   ", "cannot be only spaces"},
  };
  for (const auto& [in, why] : refusedCases) {
    std::string label = "unchanged", refused;
    EXPECT_FALSE(FatVolumeLabel(in, &label, &refused)) << in;
    EXPECT_EQ(refused, why) << in;
    EXPECT_EQ(label, "unchanged");
  }
}

}  // namespace
}  // namespace zt
