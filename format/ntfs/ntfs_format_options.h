// What the dispatcher hands the NTFS formatter: cluster size and label.
#pragma once

#include <cstdint>

namespace zt {

struct NtfsFormatOptions {
  int32_t sectorsPerCluster = 0;
  // The first 11 bytes of the requested label, NUL-terminated, zero-filled.
  char label[260] = {};
};

}  // namespace zt
