/*
 * Splits a pixel width over blocks by size, holding small blocks at a minimum, and hands the
 * rounding remainder to one block so that the sum stays exact.
 */
#include "ui/controls/block_widths.h"

#include <algorithm>

namespace zt {

std::vector<int> BlockWidths(int available, const std::vector<uint64_t>& sizes, int minWidth) {
  const size_t n = sizes.size();
  std::vector<int> widths(n, 0);
  if (n == 0 || available <= 0) return widths;
  const int count = static_cast<int>(n);
  uint64_t total = 0;
  for (uint64_t s : sizes) total += s;
  if (static_cast<long long>(minWidth) * count >= available || total == 0) {
    // Ten pixels over three blocks give 3, 3 and 4.
    for (size_t i = 0; i < n; ++i) widths[i] = available / count;
    widths[n - 1] += available - (available / count) * count;
    return widths;
  }
  // Blocks whose share falls below the minimum are held there, and the
  // rest share what is left, until no share falls below.
  std::vector<bool> held(n, false);
  // With 100 pixels, sizes 1, 1, 98 and a minimum of 10, the first round holds both small blocks;
  // the second gives the third the remaining 80. Each further round needs a newly held block, so
  // the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    int left = available;
    uint64_t free = 0;
    for (size_t i = 0; i < n; ++i) {
      if (held[i]) {
        left -= minWidth;
      } else {
        free += sizes[i];
      }
    }
    for (size_t i = 0; i < n; ++i) {
      if (held[i]) {
        widths[i] = minWidth;
        continue;
      }
      widths[i] = free == 0 ? 0
                            : static_cast<int>(static_cast<long double>(left) *
                                               static_cast<long double>(sizes[i]) /
                                               static_cast<long double>(free));
      if (widths[i] < minWidth) {
        held[i] = true;
        changed = true;
      }
    }
  }
  int used = 0;
  for (int w : widths) used += w;
  const auto largest = std::max_element(sizes.begin(), sizes.end()) - sizes.begin();
  // Shares are cut down to whole pixels, so this usually adds a few.
  widths[static_cast<size_t>(largest)] += available - used;
  return widths;
}

}  // namespace zt
