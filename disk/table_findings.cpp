/*
 * Tests sector ranges against the untrusted spans and words the messages about a disk.
 */
#include "disk/table_findings.h"

#include "disk/shown_disk_number.h"

namespace zt {

bool TableFindings::IsRangeTrusted(uint64_t first, uint64_t last) const {
  for (const SectorSpan& s : untrusted) {
    // Both ends are inclusive: 20-30 meets a span 10-20. Overlapping spans need no merging, since
    // one hit decides.
    if (first <= s.last && last >= s.first) return false;
  }
  return true;
}

std::string DiskNameForMessages(int32_t diskNumber, const std::string& path) {
  return "disk " + std::to_string(ShownDiskNumber(diskNumber)) +
         (path.empty() ? "" : " (" + path + ")");
}

std::string DamagedTableText(const std::string& diskName, const std::string& firstProblem) {
  return diskName +
         ": the partition table is damaged, so no table is written to this disk: " + firstProblem;
}

}  // namespace zt
