// The disk bar's block figures: whole GiB only when the smaller of used and
// free space is above 1 GiB.
#include <gtest/gtest.h>

#include "ui/main_frame/disk_row_data.h"

namespace zt {
namespace {

constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kGiB = 1024 * kMiB;

TEST(BlockFiguresTest, UnitFollowsTheSmallerOfUsedAndFree) {
  struct Case {
    uint64_t used, free;
    BlockFigures want;
  };
  const Case cases[] = {
      {2 * kGiB, 1 * kGiB, {3072, 2048, 1024}},  // 1 GiB free is not above 1 GiB
      {3 * kGiB, 2 * kGiB, {5, 3, 2}},
      {1 * kGiB + kMiB, 4 * kGiB, {5, 1, 4}},
      {0, 100 * kGiB, {102400, 0, 102400}},
  };
  for (const Case& c : cases) {
    const BlockFigures f = BlockFiguresOf(c.used + c.free, c.used, c.free);
    EXPECT_EQ(f.capacity, c.want.capacity) << c.used << " " << c.free;
    EXPECT_EQ(f.used, c.want.used);
    EXPECT_EQ(f.free, c.want.free);
  }
}

}  // namespace
}  // namespace zt
