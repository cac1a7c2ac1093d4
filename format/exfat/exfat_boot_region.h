// One boot region of a new exFAT volume, 12 sectors: the boot sector with the
// volume's parameters (jump, "EXFAT   ", the layout, serial number, revision
// 1.00, halt instructions for boot code), 8 extended boot sectors that hold
// only their signature, the OEM parameters and the reserved sector (zeros:
// no parameters), and the checksum sector, the boot checksum repeated. The
// main and the backup region are the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "format/exfat/exfat_volume_layout.h"

namespace zt::exfat {

struct BootRegionFields {
  uint64_t partitionOffset = 0;  // the volume's first sector on the medium
  uint32_t volumeSerialNumber = 0;
};

// kBootRegionSectors x bytesPerSector bytes.
std::vector<uint8_t> BuildBootRegion(const VolumeLayout& layout, const BootRegionFields& fields);

}  // namespace zt::exfat
