// The $Boot file's first sector: jump, OEM id "NTFS    ", the BIOS
// parameter block with the NTFS fields, our own small boot program and the
// 0x55 0xAA signature. The template holds the constant bytes; the fields
// that depend on the volume are set on a copy.
#pragma once

#include <cstdint>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

struct BootSectorFields {
  uint16_t bytesPerSector = 512;
  uint8_t sectorsPerCluster = 8;
  uint16_t sectorsPerTrack = 63;
  uint16_t heads = 255;
  uint32_t hiddenSectors = 0;
  uint64_t totalSectors = 0;
  uint64_t mftLcn = 0;
  uint64_t mftMirrorLcn = 0;
  int8_t clustersPerMftRecord = 0;
  int8_t clustersPerIndexRecord = 0;
  uint64_t serialNumber = 0;
};

// The boot template (boot::kTemplateSize bytes): constant bytes of the
// first sector, zeros in the sectors after it.
Bytes BootSectorTemplate();

// Sets the volume fields in the first sector at sector.
void SetBootSectorFields(uint8_t* sector, const BootSectorFields& f);

// The message the boot program prints when someone boots from the volume.
extern const char kNotBootableMessage[];

}  // namespace zt::ntfs
