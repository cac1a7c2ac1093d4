/*
 * Tests a sector range against the untrusted spans.
 */
#include "partition/table_findings.h"

namespace zt {

bool TableFindings::IsRangeTrusted(uint64_t first, uint64_t last) const {
  for (const SectorSpan& s : untrusted) {
    // Ends are inclusive: 10-20 meets 20-30.
    if (first <= s.last && last >= s.first) return false;
  }
  return true;
}

}  // namespace zt
