// How the disk bar shares a disk's width among its partition and gap
// blocks: in proportion to their sizes, as a disk map reads, but never
// below a minimum that keeps a block's label legible; the blocks held at
// the minimum take their share from the larger ones. When even the minimum
// does not fit every block, all blocks get equal parts.
#pragma once

#include <cstdint>
#include <vector>

namespace zt {

// Widths for blocks of `sizes` (any one unit) sharing `available` pixels;
// they add up to `available` exactly (the first largest block takes what
// rounding leaves).
std::vector<int> BlockWidths(int available, const std::vector<uint64_t>& sizes, int minWidth);

}  // namespace zt
