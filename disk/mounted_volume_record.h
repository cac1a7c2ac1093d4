// One volume the program knows: where it lies on which disk, its drive letter
// (a mount slot, '*' when it has none) and its volume path.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

struct MountedVolumeRecord {
  char driveLetter = '*';
  uint32_t diskNumber = 0;
  uint32_t partitionNumber = 0;
  int64_t startOffset = 0;  // bytes from the start of the disk
  int64_t length = 0;       // bytes
  // Built from our own data only (device node, or image path and offset),
  // never from labels or other text found on a disk.
  char volumePath[128] = {};
  std::string devicePath;  // partition node (/dev/...) when there is one, else empty
  std::string mountPoint;  // where it is mounted now, empty when not mounted
};

}  // namespace zt
