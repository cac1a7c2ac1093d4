// What the dispatcher hands the exFAT formatter: cluster size and label.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

struct ExfatFormatOptions {
  int32_t sectorsPerCluster = 0;  // 0: the default for the volume's size
  std::string label;              // UTF-8; at most 11 UTF-16 units, see exfat_volume_label.h
};

}  // namespace zt
