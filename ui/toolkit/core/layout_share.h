// How a layout shares the space left by its fixed-size children among the
// children that stretch: equally, except that a child never goes below its
// minimum or above its maximum, and what a capped child cannot take goes to
// the others. The last stretching child takes the pixels that rounding
// leaves over.
#pragma once

#include <utility>
#include <vector>

namespace zt {

// `limits` holds (minimum, maximum) per stretching child; returns their sizes.
std::vector<int> ShareSpace(int total, const std::vector<std::pair<int, int>>& limits);

}  // namespace zt
