// One volume the program knows: where it lies on which disk, its drive letter
// (a mount slot, '*' when it has none) and its volume path.
//
// Volume path forms, built from the program's own data only (device nodes,
// the disk source's paths and byte offsets), never from labels or other text
// found on a disk:
//   "/dev/sdb1"               a partition node of a block device;
//   "/dev/sdb@1048576"        a partition of a block device that has no
//                             kernel node (byte offset on the disk);
//   "/path/disk.img@1048576"  a partition of an image file, whether or not a
//                             loop device shows it;
//   "disk3@1048576"           the same for drive 3 of the disk source, used
//                             when the image path would not fit 127 characters.
// An offset of 0 names a volume that occupies the whole drive.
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
