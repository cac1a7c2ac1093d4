// One boot region of a new exFAT volume, 12 sectors: the boot sector with the
// volume's parameters (jump, "EXFAT   ", the layout, serial number, revision
// 1.00, halt instructions for boot code), 8 extended boot sectors that hold
// only their signature, the OEM parameters (those of the volume formatted
// over, when it was exFAT, else zeros: no parameters), the reserved sector
// (zeros), and the checksum sector, the boot checksum repeated. The main and
// the backup region are the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "format/exfat/exfat_volume_layout.h"

namespace zt::exfat {

struct BootRegionFields {
  uint64_t partitionOffset = 0;  // the volume's first sector on the medium
  uint32_t volumeSerialNumber = 0;
  // The OEM parameters sector to keep (one sector), empty for none.
  std::vector<uint8_t> oemParameters;
};

// The OEM parameters sector of an earlier exFAT volume's main boot region
// (kBootRegionSectors x bytesPerSector bytes as read), which a new format
// keeps; empty when the region is no whole exFAT boot region of that
// sector size (name, signature, sector size, checksum) or holds none.
std::vector<uint8_t> OemParametersToKeep(const uint8_t* oldRegion, uint32_t bytesPerSector);

// kBootRegionSectors x bytesPerSector bytes.
std::vector<uint8_t> BuildBootRegion(const VolumeLayout& layout, const BootRegionFields& fields);

}  // namespace zt::exfat
