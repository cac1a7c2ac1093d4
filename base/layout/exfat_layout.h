// On-disk layout of the exFAT structures the formatter writes and the volume
// reader checks: the boot sector and the rest of a boot region, the FAT
// entries, and the root directory entries of a fresh volume (volume label,
// allocation bitmap, up-case table). Every value is little-endian and is read
// and written through base/byte_order.h at the offsets named here.
#pragma once

#include <cstdint>

namespace zt::exfat {

// ------------------------------------------------------------ boot region
// A boot region is 12 sectors: the boot sector, 8 extended boot sectors, the
// OEM parameters, a reserved sector and the checksum sector. The main region
// starts at sector 0 of the volume, its backup at sector 12.
inline constexpr uint32_t kBootRegionSectors = 12;
inline constexpr uint32_t kBackupBootRegion = 12;
inline constexpr uint32_t kExtendedBootSectors = 8;
inline constexpr uint32_t kOemParametersSector = 9;
inline constexpr uint32_t kChecksumSector = 11;
// The FAT cannot start before both boot regions end.
inline constexpr uint32_t kMinFatOffset = 2 * kBootRegionSectors;

namespace boot {
inline constexpr uint32_t kJump = 0;            // 3 bytes: EB 76 90
inline constexpr uint32_t kFileSystemName = 3;  // 8 bytes: "EXFAT   "
inline constexpr uint32_t kMustBeZero = 11;     // 53 bytes
inline constexpr uint32_t kMustBeZeroSize = 53;
inline constexpr uint32_t kPartitionOffset = 64;          // 64-bit, sectors on the medium
inline constexpr uint32_t kVolumeLength = 72;             // 64-bit, sectors
inline constexpr uint32_t kFatOffset = 80;                // 32-bit, sectors
inline constexpr uint32_t kFatLength = 84;                // 32-bit, sectors
inline constexpr uint32_t kClusterHeapOffset = 88;        // 32-bit, sectors
inline constexpr uint32_t kClusterCount = 92;             // 32-bit
inline constexpr uint32_t kRootCluster = 96;              // 32-bit
inline constexpr uint32_t kVolumeSerialNumber = 100;      // 32-bit
inline constexpr uint32_t kFileSystemRevision = 104;      // 16-bit, 0x0100 (1.00)
inline constexpr uint32_t kVolumeFlags = 106;             // 16-bit, not in the checksum
inline constexpr uint32_t kBytesPerSectorShift = 108;     // 8-bit, 9..12
inline constexpr uint32_t kSectorsPerClusterShift = 109;  // 8-bit, up to 25 - the above
inline constexpr uint32_t kNumberOfFats = 110;            // 8-bit, 1
inline constexpr uint32_t kDriveSelect = 111;             // 8-bit, 0x80
inline constexpr uint32_t kPercentInUse = 112;            // 8-bit, not in the checksum
inline constexpr uint32_t kBootCode = 120;                // 390 bytes of 0xF4 (halt)
inline constexpr uint32_t kBootSignature = 510;           // 0x55 0xAA
inline constexpr uint32_t kBootCodeSize = kBootSignature - kBootCode;
static_assert(kBootCodeSize == 390);

inline constexpr uint8_t kJumpBytes[3] = {0xEB, 0x76, 0x90};
inline constexpr char kName[] = "EXFAT   ";
inline constexpr uint32_t kNameSize = 8;
inline constexpr uint16_t kRevision = 0x0100;
inline constexpr uint8_t kHalt = 0xF4;
inline constexpr uint8_t kDriveNumber = 0x80;
// PercentInUse when the share of allocated clusters is not known.
inline constexpr uint8_t kPercentUnknown = 0xFF;
}  // namespace boot

// The last four bytes of every extended boot sector: 00 00 55 AA.
inline constexpr uint32_t kExtendedBootSignature = 0xAA550000u;

inline constexpr uint32_t kMinBytesPerSectorShift = 9;
inline constexpr uint32_t kMaxBytesPerSectorShift = 12;
// Clusters are at most 32 MiB.
inline constexpr uint32_t kMaxClusterShift = 25;
// A volume is at least 1 MiB.
inline constexpr uint64_t kMinVolumeBytes = 1u << 20;
// The most clusters a FAT can describe.
inline constexpr uint64_t kMaxClusterCount = 0xFFFFFFF5u;

// --------------------------------------------------------------------- FAT
inline constexpr uint32_t kFatEntrySize = 4;
inline constexpr uint32_t kFirstCluster = 2;             // the cluster heap's first cluster
inline constexpr uint32_t kFatMediaEntry = 0xFFFFFFF8u;  // entry 0
inline constexpr uint32_t kFatEntry1 = 0xFFFFFFFFu;
inline constexpr uint32_t kFatEndOfChain = 0xFFFFFFFFu;
inline constexpr uint32_t kFatBadCluster = 0xFFFFFFF7u;

// ---------------------------------------------------------- directory entries
inline constexpr uint32_t kDirEntrySize = 32;
inline constexpr uint8_t kEntryEndOfDirectory = 0x00;
inline constexpr uint8_t kEntryAllocationBitmap = 0x81;
inline constexpr uint8_t kEntryUpCaseTable = 0x82;
inline constexpr uint8_t kEntryVolumeLabel = 0x83;
// Bit 7 of the entry type: the entry is in use.
inline constexpr uint8_t kEntryInUse = 0x80;

namespace entry {
inline constexpr uint32_t kType = 0;
// Volume label: count of UTF-16 units, then the units.
inline constexpr uint32_t kLabelLength = 1;
inline constexpr uint32_t kLabel = 2;
inline constexpr uint32_t kMaxLabelUnits = 11;
// Allocation bitmap: flags (bit 0: which of two bitmaps).
inline constexpr uint32_t kBitmapFlags = 1;
// Up-case table: its checksum.
inline constexpr uint32_t kTableChecksum = 4;
// Both: where the data is and how long it is.
inline constexpr uint32_t kFirstCluster = 20;  // 32-bit
inline constexpr uint32_t kDataLength = 24;    // 64-bit
}  // namespace entry

// The recommended up-case table in its compressed form: its length and the
// checksum its directory entry carries.
inline constexpr uint32_t kUpCaseTableBytes = 5836;
inline constexpr uint32_t kUpCaseTableChecksum = 0xE619D30Du;

// ---------------------------------------------------------------- checksums
// Both checksums of the format rotate the sum right by one bit and add the
// next byte.
inline uint32_t ChecksumStep(uint32_t sum, uint8_t byte) {
  return ((sum << 31) | (sum >> 1)) + byte;
}

// The up-case table's checksum over its bytes.
inline uint32_t TableChecksum(const uint8_t* data, uint64_t bytes) {
  uint32_t sum = 0;
  for (uint64_t i = 0; i < bytes; ++i) sum = ChecksumStep(sum, data[i]);
  return sum;
}

// The boot checksum over the first 11 sectors of a boot region, leaving out
// the boot sector's VolumeFlags and PercentInUse (which change without the
// checksum being written again).
inline uint32_t BootChecksum(const uint8_t* region, uint32_t bytesPerSector) {
  uint32_t sum = 0;
  const uint64_t bytes = uint64_t{kChecksumSector} * bytesPerSector;
  for (uint64_t i = 0; i < bytes; ++i) {
    if (i == boot::kVolumeFlags || i == boot::kVolumeFlags + 1 || i == boot::kPercentInUse)
      continue;
    sum = ChecksumStep(sum, region[i]);
  }
  return sum;
}

}  // namespace zt::exfat
