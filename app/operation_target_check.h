// Whether the partition or gap an open dialog is about is still on its
// drive, read afresh from the drive without touching the disk model (whose
// items the dialog and the record point at): the drive is still there, as
// large as the target needs, and its table still has that partition (same
// start and length) or leaves that gap free. Only reads.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

struct OperationTarget {
  int32_t diskNumber = -1;  // 0-based, as the disk source counts
  std::string drivePath;
  int32_t bytesPerSector = 512;
  bool isGap = false;
  uint64_t startSector = 0;
  uint64_t endSector = 0;  // inclusive
};

// Empty while the target is there; else the message for the user, which
// names the drive and says that nothing was written.
std::string TargetGoneText(const OperationTarget& target);

}  // namespace zt
