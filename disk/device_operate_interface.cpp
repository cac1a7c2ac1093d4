#include "disk/device_operate_interface.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zt {

uint32_t IDeviceOperateInterface::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                              int32_t bytesPerSector) {
  if (sectorCount == 0) return 0;
  if (bytesPerSector <= 0) return EINVAL;
  // 1 MiB of zeros (at least one sector). A value-initialised array is
  // calloc-like: its untouched pages cost no memory.
  const uint64_t chunkSectors =
      std::max<uint64_t>(1, (1u << 20) / static_cast<uint64_t>(bytesPerSector));
  std::unique_ptr<uint8_t[]> zeros(new uint8_t[chunkSectors * bytesPerSector]());
  while (sectorCount > 0) {
    const uint64_t n = std::min(sectorCount, chunkSectors);
    uint32_t rc = WriteSectors(zeros.get(), firstSector, static_cast<int32_t>(n), bytesPerSector);
    if (rc != 0) return rc;
    firstSector += n;
    sectorCount -= n;
  }
  return 0;
}

}  // namespace zt
