// The number a user sees for a disk, and back from the number a user types.
#include "disk/shown_disk_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace zt {
namespace {

TEST(ShownDiskNumber, CountsFromOneBothWays) {
  const struct {
    int32_t diskNumber;
    int32_t shown;
  } cases[] = {{0, 1}, {1, 2}, {127, 128}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShownDiskNumber(c.diskNumber), c.shown);
    int32_t back = -1;
    EXPECT_TRUE(DiskNumberFromShown(static_cast<uint32_t>(c.shown), &back)) << c.shown;
    EXPECT_EQ(back, c.diskNumber);
  }
}

TEST(ShownDiskNumber, NoDiskIsShownAsZeroOrPastTheLastNumber) {
  for (uint32_t typed : {0u, std::numeric_limits<uint32_t>::max()}) {
    int32_t diskNumber = 7;
    EXPECT_FALSE(DiskNumberFromShown(typed, &diskNumber)) << typed;
    EXPECT_EQ(diskNumber, 7);
  }
}

}  // namespace
}  // namespace zt
