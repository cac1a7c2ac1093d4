/*
 * Builds the boot region of a new exFAT volume in memory and recovers the OEM parameters of an
 * earlier one. The recovery accepts an old region only if its boot sector and checksum agree; its
 * result can be handed to the build through the fields. The build fills the other sectors first
 * and derives the checksum sector from them last.
 */
#include "format/exfat/exfat_boot_region.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"

namespace zt::exfat {

std::vector<uint8_t> OemParametersToKeep(const uint8_t* oldRegion, uint32_t bytesPerSector) {
  const uint8_t* b = oldRegion;
  if (std::memcmp(b + boot::kFileSystemName, boot::kName, boot::kNameSize) != 0) return {};
  if (b[boot::kBootSignature] != 0x55 || b[boot::kBootSignature + 1] != 0xAA) return {};
  if ((1u << b[boot::kBytesPerSectorShift]) != bytesPerSector) return {};
  // Each 4-byte word of the checksum sector must repeat this sum, so a region that fails the
  // comparison yields no parameters.
  const uint32_t sum = BootChecksum(b, bytesPerSector);
  const uint8_t* checksum = b + uint64_t{kChecksumSector} * bytesPerSector;
  for (uint32_t i = 0; i < bytesPerSector; i += 4)
    if (LoadLE32(checksum + i) != sum) return {};
  const uint8_t* oem = b + uint64_t{kOemParametersSector} * bytesPerSector;
  bool any = false;
  for (uint32_t i = 0; i < bytesPerSector && !any; ++i) any = oem[i] != 0;
  if (!any) return {};
  return std::vector<uint8_t>(oem, oem + bytesPerSector);
}

std::vector<uint8_t> BuildBootRegion(const VolumeLayout& layout, const BootRegionFields& fields) {
  const uint32_t bps = layout.bytesPerSector;
  // Zero filling supplies whatever is not set below, the reserved sector included.
  std::vector<uint8_t> region(uint64_t{kBootRegionSectors} * bps, 0);
  uint8_t* b = region.data();
  std::memcpy(b + boot::kJump, boot::kJumpBytes, sizeof boot::kJumpBytes);
  std::memcpy(b + boot::kFileSystemName, boot::kName, boot::kNameSize);
  StoreLE64(b + boot::kPartitionOffset, fields.partitionOffset);
  StoreLE64(b + boot::kVolumeLength, layout.volumeSectors);
  StoreLE32(b + boot::kFatOffset, layout.fatOffset);
  StoreLE32(b + boot::kFatLength, layout.fatLength);
  StoreLE32(b + boot::kClusterHeapOffset, layout.clusterHeapOffset);
  StoreLE32(b + boot::kClusterCount, layout.clusterCount);
  StoreLE32(b + boot::kRootCluster, layout.rootCluster);
  StoreLE32(b + boot::kVolumeSerialNumber, fields.volumeSerialNumber);
  StoreLE16(b + boot::kFileSystemRevision, boot::kRevision);
  StoreLE16(b + boot::kVolumeFlags, 0);
  b[boot::kBytesPerSectorShift] = static_cast<uint8_t>(layout.bytesPerSectorShift);
  b[boot::kSectorsPerClusterShift] = static_cast<uint8_t>(layout.sectorsPerClusterShift);
  b[boot::kNumberOfFats] = 1;
  b[boot::kDriveSelect] = boot::kDriveNumber;
  b[boot::kPercentInUse] = layout.percentInUse;
  std::memset(b + boot::kBootCode, boot::kHalt, boot::kBootCodeSize);
  b[boot::kBootSignature] = 0x55;
  b[boot::kBootSignature + 1] = 0xAA;

  // The signature takes the last 4 bytes of each sector: with 512-byte sectors, sector 1 has it at
  // 2 * 512 - 4 = 1020.
  for (uint32_t s = 1; s <= kExtendedBootSectors; ++s)
    StoreLE32(b + uint64_t{s + 1} * bps - 4, kExtendedBootSignature);
  // Any other length, empty included, leaves the sector zero.
  if (fields.oemParameters.size() == bps)
    std::memcpy(b + uint64_t{kOemParametersSector} * bps, fields.oemParameters.data(), bps);

  // Whatever the sum covers has to be stored before this point.
  const uint32_t sum = BootChecksum(b, bps);
  uint8_t* checksum = b + uint64_t{kChecksumSector} * bps;
  for (uint32_t i = 0; i < bps; i += 4) StoreLE32(checksum + i, sum);
  return region;
}

}  // namespace zt::exfat
