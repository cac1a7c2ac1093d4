// Building and resolving the volume paths of mounted_volume_record.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_spec.h"

namespace zt {

struct VolumeLocation {
  // Set for the "/dev/..." node form: the node itself.
  std::string node;
  // Set for the offset forms: the drive (path, and its disk number when the
  // compact "disk<N>@" form named it, else -1) and the byte offset on it.
  std::string drivePath;
  int32_t diskNumber = -1;
  uint64_t offset = 0;
  bool IsNode() const { return !node.empty(); }
};

// "<drivePath>@<offset>", or "disk<N>@<offset>" when that would not fit in
// 127 characters.
std::string MakeOffsetVolumePath(const std::string& drivePath, int32_t diskNumber, uint64_t offset);

// false for a path of none of the forms (or a compact form naming a drive
// that drives, the list the volume paths were made from, does not have).
bool ResolveVolumePath(const std::string& volumePath, const std::vector<DriveSpec>& drives,
                       VolumeLocation* out);

}  // namespace zt
