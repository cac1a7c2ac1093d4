// The job the dispatcher hands the FAT formatter: which partition, how many
// sectors of it, the cluster size, the FAT type and the label. The record is
// owned by the caller and outlives the formatter.
#pragma once

#include <cstdint>

namespace zt {

class IPartitionManagerItemInterface;

enum FatType : uint32_t {
  kFatType12 = 2,
  kFatType16 = 3,
  kFatType32 = 4,
};

struct FatFormatRequest {
  IPartitionManagerItemInterface* partition = nullptr;  // not owned
  uint32_t sectorsPerCluster = 0;
  uint32_t totalSectors = 0;  // partition length in sectors, low 32 bits
  uint32_t fatType = 0;       // a FatType value
  // The first 11 bytes of the requested label, NUL-terminated.
  char label[12] = {};
};

}  // namespace zt
