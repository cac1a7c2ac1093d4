/*
 * Opens the drive on demand, picks up its disk signature on the way and passes sector transfers on
 * unchanged. The constructor makes the first attempt and drops the result; a later read or write
 * tries again and returns the errno.
 */
#include "disk/layout_device.h"

#include <vector>

#include "base/byte_order.h"
#include "base/layout/mbr_sector.h"

namespace zt {

LayoutDevice::LayoutDevice(int32_t diskNumber, const DriveSpec& drive, int32_t bytesPerSector)
    : m_diskNumber(diskNumber), m_bytesPerSector(bytesPerSector), m_device(drive) {
  EnsureOpen();
}

uint32_t LayoutDevice::EnsureOpen() {
  if (m_device.IsOpen()) return 0;
  if (uint32_t rc = m_device.EnsureOpen()) return rc;
  // At least 512 bytes, so that the four signature bytes at 440 lie inside the buffer.
  const int32_t bps = m_bytesPerSector >= 512 ? m_bytesPerSector : 512;
  std::vector<uint8_t> sector(static_cast<size_t>(bps));
  // A failed read is no error: the signature stays 0 and the open still succeeds.
  if (m_device.ReadSectors(sector.data(), 0, 1, bps) == 0)
    m_diskSignature = LoadLE32(sector.data() + kMbrDiskSignatureOffset);
  return 0;
}

uint32_t LayoutDevice::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                    int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  return m_device.WriteSectors(buffer, firstSector, sectorCount, bytesPerSector);
}

uint32_t LayoutDevice::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                   int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  return m_device.ReadSectors(buffer, firstSector, sectorCount, bytesPerSector);
}

}  // namespace zt
