/*
 * Checks the FAT layout arithmetic on plain numbers, with no device involved. PlanFatLayout sizes
 * the FATs, FinishFatLayout then settles the reserved area and cluster count in the same plan, and
 * GeometricClusterCount must reach the same count from the result. The remaining tests call the
 * lower-level calculations directly, mostly with input at or past their limits.
 */
#include "format/fat/fat_geometry.h"

#include <gtest/gtest.h>

#include "format/fat_format_request.h"

namespace zt::fat {
namespace {

// The first four fields are input, the last three the expected plan.
struct LayoutCase {
  uint32_t fatType;
  uint32_t bps;
  uint32_t spc;
  uint32_t total;
  uint32_t fatSectors;
  uint32_t reserved;
  uint32_t clusters;
};

TEST(FatLayout, EdgeCases) {
  const LayoutCase cases[] = {
      // Remainder 6 joins the reserved area (32 + 6 <= 38).
      {kFatType32, 512, 8, 4194304, 4089, 38, 523261},
      // Remainder 7 does not (32 + 7 > 38).
      {kFatType32, 512, 8, 4176837, 4071, 32, 521082},
      {kFatType16, 512, 32, 2097152, 256, 1, 65518},
      {kFatType12, 512, 8, 32067, 12, 1, 4001},
  };
  for (const auto& c : cases) {
    FatLayoutPlan plan;
    ASSERT_TRUE(PlanFatLayout(c.fatType, c.total, c.spc, c.bps, &plan));
    EXPECT_EQ(plan.fatSectors, c.fatSectors) << c.total;
    // In the second case 4176837 - 32 - 2 * 4071 leaves 521082 clusters and 7 sectors, which stay
    // unused.
    FinishFatLayout(c.fatType, c.total, c.spc, c.bps, &plan);
    EXPECT_EQ(plan.reservedSectors, c.reserved) << c.total;
    EXPECT_EQ(plan.clusterCount, c.clusters) << c.total;
    EXPECT_EQ(GeometricClusterCount(c.total, c.spc, plan), c.clusters) << c.total;
  }
}

TEST(FatLayout, UnknownTypeHasNoPlan) {
  FatLayoutPlan plan;
  EXPECT_FALSE(PlanFatLayout(1, 100000, 8, 512, &plan));
  EXPECT_FALSE(PlanFatLayout(5, 100000, 8, 512, &plan));
}

TEST(CalcFatSectors, ZeroInputsGiveZero) {
  EXPECT_EQ(CalcFatSectors(100000, 32, 0, 0, 512, 4.0f, 2), 0u);
  EXPECT_EQ(CalcFatSectors(100000, 32, 0, 8, 0, 4.0f, 2), 0u);
  EXPECT_EQ(CalcFatSectors(100000, 32, 0, 8, 512, 4.0f, 0), 0u);
  // An entry size this close to zero is treated as zero.
  EXPECT_EQ(CalcFatSectors(100000, 32, 0, 8, 512, 0.005f, 2), 0u);
}

TEST(CalcClusterCount, TooSmallForItsOwnFatsHasNoClusters) {
  // Without the guard the unsigned difference would wrap.
  EXPECT_EQ(CalcClusterCount(100, 32, 40, 0, 1, 2, 512), 0u);
  // Zero sectors per cluster also gives no clusters.
  EXPECT_EQ(CalcClusterCount(100000, 32, 100, 0, 0, 2, 512), 0u);
}

TEST(CalcClusterCount, CappedByWhatTheFatAddresses) {
  // 124,995 clusters need 4-byte entries; one FAT sector holds 128 of them,
  // two of which are the reserved entries 0 and 1.
  EXPECT_EQ(CalcClusterCount(1000000, 32, 1, 0, 8, 2, 512), 126u);
}

TEST(ClusterByteOffset, FromTheParameterBlock) {
  uint8_t boot[512] = {};
  boot[0x0B] = 0x00;  // 512 bytes per sector
  boot[0x0C] = 0x02;
  boot[0x0D] = 8;
  boot[0x0E] = 38;  // reserved
  boot[0x10] = 2;
  boot[0x24] = 0xF9;  // 4089 sectors per FAT (32-bit)
  boot[0x25] = 0x0F;
  // Cluster 2 is the first in the data area; lower numbers and unknown FAT types give 0.
  EXPECT_EQ(ClusterByteOffset(boot, 2, kFatType32), (38u + 2 * 4089u) * 512u);
  EXPECT_EQ(ClusterByteOffset(boot, 3, kFatType32), (38u + 2 * 4089u + 8) * 512u);
  EXPECT_EQ(ClusterByteOffset(boot, 1, kFatType32), 0u);
  EXPECT_EQ(ClusterByteOffset(boot, 2, 5), 0u);
  boot[0x0E] = 1;
  boot[0x11] = 0x00;  // 512 root entries
  boot[0x12] = 0x02;
  boot[0x16] = 12;
  // The 32-bit FAT size is still 4089, so this also shows that FAT16 uses the 16-bit field at
  // 0x16.
  EXPECT_EQ(ClusterByteOffset(boot, 2, kFatType16), (1u + 24u) * 512u + 512u * 32u);
}

}  // namespace
}  // namespace zt::fat
