// Writes one partition entry into a table sector a test builds by hand (an
// MBR or an EBR): the type byte, the start as stored (absolute in the MBR,
// relative in an EBR) and the sector count, little-endian. The entry's
// other bytes are left as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/mbr_layout.h"

namespace zt::test {

inline void PutEntry(std::vector<uint8_t>& sector, int slot, uint8_t type, uint32_t start,
                     uint32_t count) {
  uint8_t* e = sector.data() + kMbrTableOffset + static_cast<size_t>(slot) * kMbrEntrySize;
  e[kEntryType] = type;
  StoreLE32(e + kEntryStartLba, start);
  StoreLE32(e + kEntrySectorCount, count);
}

}  // namespace zt::test
