// The paths that reach one medium.
//
// An image file, every loop device bound to it, loop devices bound to those
// (or to one of their partitions) all change the same bytes: they are one
// medium, and a lock, a busy check or a message about one of them is about
// all of them. A loop device's backing is learned from sysfs
// (loop/backing_file, stat'ed for its inode) and, where that names no file
// any more (a deleted or unreachable one), from LOOP_GET_STATUS64. Offsets
// are those of each path's byte 0 on the medium's root (the file or disk no
// loop device is the base of).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

struct MediumPath {
  // The node to open: the image file or /dev/NAME. Empty for a backing file
  // that can no longer be named (deleted while a loop device keeps it).
  std::string node;
  bool isBlockDevice = false;
  dev_t device = 0;          // a block device's number
  uint64_t offsetBytes = 0;  // where its byte 0 lies on the root
  bool isDrive = false;      // the path the medium was looked up from
};

// Every path of the medium that drivePath is on, drivePath itself among them
// (under the name given), in one order every caller shares: block devices by
// device number, then files by file system and inode. Locks taken in this
// order never wait on each other in a circle. Only drivePath when it does
// not exist or is neither a file nor a block device.
std::vector<MediumPath> FindMediumPaths(const std::string& drivePath);

// The block devices among medium (as FindMediumPaths gives it) that show
// the medium from the same byte as its drive, and so carry the drive's
// partition table: the drive itself when it is one, and loop devices bound
// to the same place. The drive comes first.
std::vector<MediumPath> SameTableBlockPaths(const std::vector<MediumPath>& medium);

}  // namespace zt
