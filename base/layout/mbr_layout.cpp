/*
 * Converts a partition entry between its 16 sector bytes and an MbrEntry, and computes the packed
 * CHS address such an entry holds. Decode and encode copy the CHS bytes as they are and never
 * compare them with startLba. The index goes straight into the slot offset, so it must be 0..3.
 */
#include "base/layout/mbr_layout.h"

#include <cstring>

#include "base/byte_order.h"

namespace zt {

namespace {

const uint8_t* EntryAt(const uint8_t* sector, int index) {
  return sector + kMbrTableOffset + static_cast<size_t>(index) * kMbrEntrySize;
}

}  // namespace

MbrEntry DecodeMbrEntry(const uint8_t* sector, int index) {
  const uint8_t* p = EntryAt(sector, index);
  MbrEntry e;
  e.bootIndicator = p[kEntryBootIndicator];
  std::memcpy(e.chsFirst, p + kEntryChsFirst, 3);
  e.type = p[kEntryType];
  std::memcpy(e.chsLast, p + kEntryChsLast, 3);
  e.startLba = LoadLE32(p + kEntryStartLba);
  e.sectorCount = LoadLE32(p + kEntrySectorCount);
  return e;
}

void EncodeMbrEntry(uint8_t* sector, int index, const MbrEntry& e) {
  uint8_t* p = sector + kMbrTableOffset + static_cast<size_t>(index) * kMbrEntrySize;
  p[kEntryBootIndicator] = e.bootIndicator;
  std::memcpy(p + kEntryChsFirst, e.chsFirst, 3);
  p[kEntryType] = e.type;
  std::memcpy(p + kEntryChsLast, e.chsLast, 3);
  StoreLE32(p + kEntryStartLba, e.startLba);
  StoreLE32(p + kEntrySectorCount, e.sectorCount);
}

void LbaToChs(uint64_t lba, int32_t heads, int32_t sectorsPerTrack, uint8_t out[3]) {
  const bool geometryOk = heads >= 1 && heads <= kChsMaxHeads && sectorsPerTrack >= 1 &&
                          sectorsPerTrack <= kChsMaxSectorsPerTrack;
  // Starting past the limit sends an unusable geometry into the kChsBeyond branch below, and the
  // divisions by heads and sectorsPerTrack are skipped.
  uint64_t cylinder = kChsMaxCylinder + 1;
  uint32_t head = 0;
  uint32_t sector = 0;
  if (geometryOk) {
    const uint64_t perCylinder = static_cast<uint64_t>(heads) * sectorsPerTrack;
    cylinder = lba / perCylinder;
    head = static_cast<uint32_t>((lba / sectorsPerTrack) % heads);
    sector = static_cast<uint32_t>(lba % sectorsPerTrack) + 1;
  }
  if (cylinder > kChsMaxCylinder) {
    std::memcpy(out, kChsBeyond, sizeof kChsBeyond);
    return;
  }
  out[0] = static_cast<uint8_t>(head);
  // Cylinder bits 8 and 9 move to bits 6 and 7, above the sector number: cylinder 700 (0x2BC)
  // gives 0x80 here and 0xBC in out[2].
  out[1] =
      static_cast<uint8_t>((sector & kChsSectorMask) | ((cylinder >> 2) & kChsCylinderHighMask));
  out[2] = static_cast<uint8_t>(cylinder & 0xFF);
}

}  // namespace zt
