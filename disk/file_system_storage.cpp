/*
 * Turns sector numbers relative to a partition into drive sector numbers and hands each request to
 * the drive handle this object owns. The sector operations here all go through Absolute first, so
 * a start that would wrap past 64 bits never reaches the drive.
 */
#include "disk/file_system_storage.h"

#include <cerrno>

namespace zt {

CFileSystemStorage::CFileSystemStorage(int32_t diskNumber, const DriveSpec& drive,
                                       uint64_t firstSector, uint64_t lastSector)
    : m_device(drive),
      m_diskNumber(diskNumber),
      m_firstSector(firstSector),
      m_lastSector(lastSector) {}

uint32_t CFileSystemStorage::Absolute(uint64_t relative, uint64_t* absolute) const {
  // Subtracting keeps the test itself from wrapping: with m_firstSector 2048, UINT64_MAX - 2048
  // still passes and one more fails.
  if (relative > UINT64_MAX - m_firstSector) return EOVERFLOW;
  *absolute = relative + m_firstSector;
  return 0;
}

uint32_t CFileSystemStorage::WriteSectors(const void* buffer, uint64_t firstSector,
                                          int32_t sectorCount, int32_t bytesPerSector) {
  uint64_t absolute = 0;
  if (uint32_t rc = Absolute(firstSector, &absolute)) return rc;
  return m_device.WriteSectors(buffer, absolute, sectorCount, bytesPerSector);
}

uint32_t CFileSystemStorage::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                         int32_t bytesPerSector) {
  uint64_t absolute = 0;
  if (uint32_t rc = Absolute(firstSector, &absolute)) return rc;
  return m_device.ReadSectors(buffer, absolute, sectorCount, bytesPerSector);
}

uint32_t CFileSystemStorage::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                         int32_t bytesPerSector) {
  uint64_t absolute = 0;
  if (uint32_t rc = Absolute(firstSector, &absolute)) return rc;
  uint32_t rc = m_device.ZeroSectors(absolute, sectorCount, bytesPerSector);
  // Only ENOTSUP leads to the fallback, which gets the relative firstSector: WriteSectors of this
  // object adds the offset itself, so an absolute number would be shifted twice.
  if (rc != ENOTSUP) return rc;
  return IDeviceOperateInterface::ZeroSectors(firstSector, sectorCount, bytesPerSector);
}

uint64_t CFileSystemStorage::HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                           int32_t bytesPerSector) {
  uint64_t absolute = 0;
  // No errno fits this result, so overflow reads as "no hole here".
  if (Absolute(firstSector, &absolute) != 0) return 0;
  return m_device.HoleSectorsAt(absolute, sectorCount, bytesPerSector);
}

}  // namespace zt
