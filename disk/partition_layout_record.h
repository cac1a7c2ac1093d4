// One partition as read from or written to the MBR layout.
#pragma once

#include <cstdint>

namespace zt {

struct PartitionLayoutRecord {
  uint8_t partitionType = 0;    // MBR type byte
  int32_t free = 0;             // always 0 in a listed or written record
  int32_t active = 0;           // boot indicator, nonzero = active
  int32_t primary = 0;          // 1 primary, 0 logical
  int32_t partitionNumber = 0;  // 1-4 by MBR slot, logicals from 5 in chain order
  uint64_t hiddenSectors = 0;   // primary: its start; logical: distance from its EBR
  uint64_t startSector = 0;     // absolute LBA
  uint64_t sectorCount = 0;
};

}  // namespace zt
