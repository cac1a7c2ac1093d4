/*
 * Divides a length in two phases: a loop freezes children whose limits clash with the equal share
 * until a pass freezes none, then the open children split what remains.
 */
#include "ui/toolkit/core/layout_share.h"

#include <algorithm>

namespace zt {

std::vector<int> ShareSpace(int total, const std::vector<std::pair<int, int>>& limits) {
  const size_t n = limits.size();
  std::vector<int> size(n, 0);
  std::vector<bool> fixed(n, false);
  if (n == 0) return size;
  // Children whose limits bind are settled first; each settlement changes
  // the equal share of the rest, so repeat until nothing binds.
  for (bool changed = true; changed;) {
    changed = false;
    int left = total;
    int open = 0;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i])
        left -= size[i];
      else
        ++open;
    }
    if (open == 0) break;
    // With total 100 and one of three children capped at 20, the share is 33, that child freezes
    // at 20, and the next pass shares 80 as 40 each.
    int share = std::max(0, left) / open;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      if (limits[i].second < share) {
        size[i] = limits[i].second;
        fixed[i] = changed = true;
      } else if (limits[i].first > share) {
        size[i] = limits[i].first;
        fixed[i] = changed = true;
      }
    }
  }
  int left = total;
  std::vector<size_t> open;
  for (size_t i = 0; i < n; ++i) {
    if (fixed[i])
      left -= size[i];
    else
      open.push_back(i);
  }
  if (open.empty()) return size;
  int share = std::max(0, left) / static_cast<int>(open.size());
  for (size_t k = 0; k < open.size(); ++k) {
    size_t i = open[k];
    // The last open child takes the remainder: 100 among three gives 33, 33 and 34.
    int s = (k + 1 == open.size()) ? std::max(0, left) - share * static_cast<int>(k) : share;
    size[i] = std::clamp(s, limits[i].first, std::max(limits[i].first, limits[i].second));
  }
  return size;
}

}  // namespace zt
