// The on-disk form of the MBR and of an extended boot record (EBR).
//
// Both are one sector whose bytes 446..509 hold four 16-byte partition
// entries and whose bytes 510..511 are 0x55 0xAA; in the MBR, bytes 0..439
// are boot code and 440..443 the disk signature. Sector numbers in an entry
// are 32-bit: absolute in the MBR, relative to the EBR (for the partition)
// or to the extended partition's start (for the link) in an EBR. All fields
// are little-endian and are read and written through base/byte_order.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/layout/mbr_sector.h"

namespace zt {

// Sector-level offsets (signature, table, boot signature) come from
// base/layout/mbr_sector.h; this header adds what lies inside a slot.
inline constexpr size_t kMbrBootCodeSize = 440;
inline constexpr size_t kMbrEntrySize = kMbrSlotSize;
inline constexpr int kMbrEntryCount = static_cast<int>(kMbrSlotCount);

// Offsets inside one 16-byte entry.
inline constexpr size_t kEntryBootIndicator = 0;  // 0x80 active, 0x00 not
inline constexpr size_t kEntryChsFirst = 1;       // 3 bytes: head, sector|cyl-high, cyl-low
inline constexpr size_t kEntryType = kMbrSlotTypeOffset;
inline constexpr size_t kEntryChsLast = 5;       // 3 bytes
inline constexpr size_t kEntryStartLba = 8;      // 32-bit
inline constexpr size_t kEntrySectorCount = 12;  // 32-bit
static_assert(kEntrySectorCount + 4 == kMbrEntrySize);

inline constexpr uint8_t kTypeEmpty = 0x00;
inline constexpr uint8_t kTypeExtendedChs = 0x05;  // written for every EBR link
inline constexpr uint8_t kTypeExtendedLba = 0x0F;  // written for the extended partition
inline constexpr uint8_t kTypeExtendedLinux = 0x85;
inline constexpr uint8_t kBootIndicatorActive = 0x80;
// The type bytes the partition model writes for a new file system.
inline constexpr uint8_t kTypeFat16 = 0x04;
inline constexpr uint8_t kTypeNtfs = 0x07;
inline constexpr uint8_t kTypeFat32 = 0x0B;
// The type bytes a formatted partition's entry gets when its own type is
// not of the FAT and NTFS family (NTFS keeps kTypeNtfs).
inline constexpr uint8_t kTypeFat12 = 0x01;
inline constexpr uint8_t kTypeFat16Lba = 0x0E;
inline constexpr uint8_t kTypeFat32Lba = 0x0C;

// The boot signature bytes at kMbrBootSignatureOffset.
inline constexpr uint8_t kBootSignature0 = 0x55;
inline constexpr uint8_t kBootSignature1 = 0xAA;

// The CHS form: heads 0..254, sectors 1..63 (6 bits), cylinders 0..1023
// (10 bits: the top two in the sector byte). Addresses beyond it are
// written as kChsBeyond.
inline constexpr int32_t kChsMaxHeads = 255;
inline constexpr int32_t kChsMaxSectorsPerTrack = 63;
inline constexpr uint64_t kChsMaxCylinder = 1023;
inline constexpr uint8_t kChsSectorMask = 0x3F;
inline constexpr uint8_t kChsCylinderHighMask = 0xC0;
inline constexpr uint8_t kChsBeyond[3] = {0xFE, 0xFF, 0xFF};

// The most logical partitions a table of this program holds (read or
// written); logical partitions are numbered from 5.
inline constexpr int kMbrMaxLogicalPartitions = 62;
inline constexpr int kMbrFirstLogicalNumber = kMbrEntryCount + 1;

// Largest sector number an entry can carry.
inline constexpr uint64_t kMbrMaxSector = 0xFFFFFFFFull;

// True for the type bytes that mark an extended partition or an EBR link.
constexpr bool IsExtendedType(uint8_t type) {
  return type == kTypeExtendedChs || type == kTypeExtendedLba || type == kTypeExtendedLinux;
}

// One entry as typed values.
struct MbrEntry {
  uint8_t bootIndicator = 0;
  uint8_t chsFirst[3] = {};
  uint8_t type = 0;
  uint8_t chsLast[3] = {};
  uint32_t startLba = 0;
  uint32_t sectorCount = 0;
};

// entry points at 16 bytes; index 0..3 within a table sector.
MbrEntry DecodeMbrEntry(const uint8_t* sector, int index);
void EncodeMbrEntry(uint8_t* sector, int index, const MbrEntry& entry);

// Bytes 510..511 are 0x55 0xAA: the mark of an MBR, an EBR, and of the FAT
// and NTFS boot sectors alike. sector points at 512 bytes or more.
inline bool HasBootSignature(const uint8_t* sector) {
  return sector[kMbrBootSignatureOffset] == kBootSignature0 &&
         sector[kMbrBootSignatureOffset + 1] == kBootSignature1;
}
inline void SetBootSignature(uint8_t* sector) {
  sector[kMbrBootSignatureOffset] = kBootSignature0;
  sector[kMbrBootSignatureOffset + 1] = kBootSignature1;
}

// The 3-byte CHS form of lba for a disk of the given heads and sectors per
// track. Addresses past cylinder 1023 (or a geometry that cannot be
// expressed) give the conventional maximum 1023/254/63, bytes FE FF FF.
void LbaToChs(uint64_t lba, int32_t heads, int32_t sectorsPerTrack, uint8_t out[3]);

}  // namespace zt
