/*
 * Passes sector calls to the one DriveFile the object owns and hands its errno results back
 * unchanged. Only zeroing adds a step: when the drive cannot zero a range itself, the base class's
 * version takes over.
 */
#include "disk/disk_storage.h"

#include <cerrno>

namespace zt {

CDiskStorage::CDiskStorage(int32_t diskNumber, const DriveSpec& drive)
    : m_diskNumber(diskNumber), m_device(drive) {
  m_device.Open(drive);
}

uint32_t CDiskStorage::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                    int32_t bytesPerSector) {
  return m_device.WriteSectors(buffer, firstSector, sectorCount, bytesPerSector);
}

uint32_t CDiskStorage::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                   int32_t bytesPerSector) {
  return m_device.ReadSectors(buffer, firstSector, sectorCount, bytesPerSector);
}

uint32_t CDiskStorage::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                   int32_t bytesPerSector) {
  uint32_t rc = m_device.ZeroSectors(firstSector, sectorCount, bytesPerSector);
  // Only ENOTSUP falls through; EROFS or ENOSPC goes back as it is, with no second attempt.
  if (rc != ENOTSUP) return rc;
  // The qualified name matters: a plain ZeroSectors call would enter this override again.
  return IDeviceOperateInterface::ZeroSectors(firstSector, sectorCount, bytesPerSector);
}

uint64_t CDiskStorage::HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                     int32_t bytesPerSector) {
  return m_device.HoleSectorsAt(firstSector, sectorCount, bytesPerSector);
}

}  // namespace zt
