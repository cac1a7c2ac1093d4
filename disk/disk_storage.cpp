#include "disk/disk_storage.h"

#include <algorithm>
#include <cerrno>

namespace zt {

CDiskStorage::CDiskStorage(int32_t diskNumber) : m_diskNumber(diskNumber), m_device(diskNumber) {
  m_device.Open(diskNumber);
}

uint32_t CDiskStorage::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                    int32_t bytesPerSector) {
  return m_failure.Note("writing", firstSector, static_cast<uint64_t>(std::max(sectorCount, 0)),
                        m_device.WriteSectors(buffer, firstSector, sectorCount, bytesPerSector));
}

uint32_t CDiskStorage::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                   int32_t bytesPerSector) {
  return m_device.ReadSectors(buffer, firstSector, sectorCount, bytesPerSector);
}

uint32_t CDiskStorage::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                   int32_t bytesPerSector) {
  uint32_t rc = m_device.ZeroSectors(firstSector, sectorCount, bytesPerSector);
  if (rc != ENOTSUP) return m_failure.Note("zeroing", firstSector, sectorCount, rc);
  // The fallback writes zeros through WriteSectors, which records its own.
  return IDeviceOperateInterface::ZeroSectors(firstSector, sectorCount, bytesPerSector);
}

uint64_t CDiskStorage::HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                     int32_t bytesPerSector) {
  return m_device.HoleSectorsAt(firstSector, sectorCount, bytesPerSector);
}

}  // namespace zt
