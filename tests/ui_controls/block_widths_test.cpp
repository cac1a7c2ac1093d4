// The disk bar's share of a disk's width: in proportion to the sizes, none
// below the minimum, the rest from the larger blocks, equal parts when the
// minimum cannot fit, and always the whole width.
#include <gtest/gtest.h>

#include <numeric>

#include "ui/controls/block_widths.h"

namespace zt::testing {
namespace {

struct WidthCase {
  const char* name;
  int available;
  std::vector<uint64_t> sizes;
  int minWidth;
  std::vector<int> widths;
};

TEST(BlockWidths, ProportionalWithAMinimum) {
  const WidthCase cases[] = {
      {"one block", 500, {7}, 72, {500}},
      {"proportional", 600, {100, 200, 300}, 72, {100, 200, 300}},
      {"rounding goes to the (first) largest", 100, {1, 1, 1}, 10, {34, 33, 33}},
      {"a tiny block held at the minimum", 600, {1, 1000, 1000}, 72, {72, 264, 264}},
      {"two held, one takes the rest", 400, {1, 2, 1000}, 72, {72, 72, 256}},
      {"held blocks change the others' shares", 300, {10, 40, 50}, 72, {72, 101, 127}},
      {"the minimum does not fit: equal parts", 200, {1, 1000, 1000}, 72, {66, 66, 68}},
      {"sizes of zero share equally", 90, {0, 0, 0}, 10, {30, 30, 30}},
      {"no room", 0, {5, 5}, 72, {0, 0}},
      {"no blocks", 300, {}, 72, {}},
  };
  for (const WidthCase& c : cases) {
    const std::vector<int> widths = BlockWidths(c.available, c.sizes, c.minWidth);
    EXPECT_EQ(widths, c.widths) << c.name;
    if (!c.sizes.empty() && c.available > 0) {
      EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available) << c.name;
    }
  }
}

// Large disks: byte counts far beyond 32 bits keep their proportions.
TEST(BlockWidths, TerabyteSizes) {
  const uint64_t tib = 1ull << 40;
  const std::vector<int> widths = BlockWidths(1000, {tib, 3 * tib}, 72);
  EXPECT_EQ(widths, (std::vector<int>{250, 750}));
}

}  // namespace
}  // namespace zt::testing
