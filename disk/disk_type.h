// Disk type codes of the disk list and their display names.
#pragma once

#include <cstdint>

namespace zt {

enum DiskType : int32_t {
  kDiskTypeMbr = 0,
  kDiskTypeGpt = 1,
  kDiskTypeRemovableMedia = 2,
  kDiskTypeDynamic = 3,
  kDiskTypeUninitialized = 5,
  kDiskTypeUnknown = 6,
};

// "MBR", "GPT", "RemovableMedia"; "Unknow" for any other code.
const char* GetDiskTypeName(int32_t code);

}  // namespace zt
