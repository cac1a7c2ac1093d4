// Every volume the FAT formatter writes must pass fsck.fat without a remark,
// across FAT types, sizes from the smallest allowed up to 2 TiB, every
// cluster size the dialog offers, and 512- and 4096-byte sectors.
#include <gtest/gtest.h>

#include "fat_test_support.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// The smallest partition whose cluster count reaches minClusters, found on
// the layout arithmetic alone.
uint64_t SmallestAllowed(uint32_t fatType, int32_t bps, uint32_t spc, uint32_t minClusters) {
  FatJob job;
  job.fatType = fatType;
  job.bytesPerSector = bps;
  job.sectorsPerCluster = spc;
  // Start below the answer and step up one cluster's worth at a time, then
  // sector by sector.
  uint64_t total = uint64_t{minClusters} * spc;
  for (;; total += spc) {
    job.sectors = total;
    if (PlannedLayout(job).clusters >= minClusters) break;
  }
  for (uint64_t t = total > spc ? total - spc : 1; t <= total; ++t) {
    job.sectors = t;
    if (PlannedLayout(job).clusters >= minClusters) return t;
  }
  return total;
}

struct FsckCase {
  const char* name;
  uint32_t fatType;
  int32_t bps;
  uint32_t spc;
  uint64_t sectors;  // 0: the smallest allowed for the type
};

void PrintTo(const FsckCase& c, std::ostream* os) { *os << c.name; }

class FatFsck : public ::testing::TestWithParam<FsckCase> {};

TEST_P(FatFsck, VolumeIsClean) {
  if (!HaveTool("fsck.fat")) GTEST_SKIP() << "fsck.fat is not installed";
  const FsckCase& c = GetParam();
  FatJob job;
  job.fatType = c.fatType;
  job.bytesPerSector = c.bps;
  job.sectorsPerCluster = c.spc;
  job.sectors = c.sectors;
  if (job.sectors == 0) {
    const uint32_t minClusters = c.fatType == kFatType32   ? fat::kFat32MinClusters
                                 : c.fatType == kFatType16 ? fat::kFat16MinClusters
                                                           : 1;
    job.sectors = SmallestAllowed(c.fatType, c.bps, c.spc, minClusters);
  }
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  const FatRun run = image.Format();
  ASSERT_EQ(run.rc, 0) << job.sectors << " sectors";
  std::string report;
  EXPECT_TRUE(FsckFatClean(image.path(), &report)) << report;
}

constexpr uint64_t kGiB512 = 2097152;  // 1 GiB in 512-byte sectors
constexpr uint64_t kMaxMbrSectors = 0xFFFFFF7F;

const FsckCase kFsckCases[] = {
    // FAT32, 512-byte sectors: the smallest volume of every dialog size.
    {"fat32_512_spc1_min", kFatType32, 512, 1, 0},
    {"fat32_512_spc2_min", kFatType32, 512, 2, 0},
    {"fat32_512_spc4_min", kFatType32, 512, 4, 0},
    {"fat32_512_spc8_min", kFatType32, 512, 8, 0},
    {"fat32_512_spc16_min", kFatType32, 512, 16, 0},
    {"fat32_512_spc32_min", kFatType32, 512, 32, 0},
    {"fat32_512_spc64_min", kFatType32, 512, 64, 0},
    {"fat32_512_spc128_min", kFatType32, 512, 128, 0},
    {"fat32_512_spc8_1g", kFatType32, 512, 8, kGiB512},
    {"fat32_512_spc8_4194304", kFatType32, 512, 8, 4194304},
    {"fat32_512_spc8_4176837", kFatType32, 512, 8, 4176837},
    {"fat32_512_spc64_32g", kFatType32, 512, 64, 32 * kGiB512},
    {"fat32_512_spc128_2t", kFatType32, 512, 128, kMaxMbrSectors},
    // FAT32, 4096-byte sectors: "4K" to "64K".
    {"fat32_4096_spc1_min", kFatType32, 4096, 1, 0},
    {"fat32_4096_spc2_1g", kFatType32, 4096, 2, 262144},
    {"fat32_4096_spc4_min", kFatType32, 4096, 4, 0},
    {"fat32_4096_spc8_32g", kFatType32, 4096, 8, 8388608},
    {"fat32_4096_spc16_min", kFatType32, 4096, 16, 0},
    // FAT16.
    {"fat16_512_spc1_min", kFatType16, 512, 1, 0},
    {"fat16_512_spc2_65535", kFatType16, 512, 2, 65535},
    {"fat16_512_spc2_65536", kFatType16, 512, 2, 65536},
    {"fat16_512_spc32_2097152", kFatType16, 512, 32, 2097152},
    {"fat16_512_spc64_4000000", kFatType16, 512, 64, 4000000},
    {"fat16_4096_spc1_30000", kFatType16, 4096, 1, 30000},
    {"fat16_4096_spc8_min", kFatType16, 4096, 8, 0},
    // FAT12.
    {"fat12_512_spc8_32067", kFatType12, 512, 8, 32067},
    {"fat12_512_spc1_2880", kFatType12, 512, 1, 2880},
    {"fat12_512_spc1_min", kFatType12, 512, 1, 0},
    {"fat12_4096_spc1_4000", kFatType12, 4096, 1, 4000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, FatFsck, ::testing::ValuesIn(kFsckCases),
                         [](const ::testing::TestParamInfo<FsckCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zt::test
