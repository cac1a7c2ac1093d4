/*
 * Keeps a fixed-size copy of a partition's boot sector, filled either from the item's own storage
 * or from a caller's buffer.
 */
#include "partition/file_system_item_base.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zt {

CFileSystemItemBase::CFileSystemItemBase(IDeviceOperateInterface* storage, int32_t bytesPerSector)
    : m_nBytesPerSector(bytesPerSector), m_pStorage(storage) {}

uint32_t CFileSystemItemBase::ReadBootSector() {
  if (m_pStorage == nullptr || m_nBytesPerSector <= 0) return EINVAL;
  std::vector<uint8_t> sector(static_cast<size_t>(m_nBytesPerSector));
  // Reads into a temporary buffer, so a failed read leaves the earlier image untouched.
  const uint32_t rc = m_pStorage->ReadSectors(sector.data(), 0, 1, m_nBytesPerSector);
  if (rc != 0) return rc;
  SetBootSectorImage(sector.data(), sector.size());
  return 0;
}

void CFileSystemItemBase::SetBootSectorImage(const void* data, size_t size) {
  const size_t n = std::min(size, kBootSectorImageSize);
  // Value-initialised: the bytes past n are zero.
  if (m_bootSector == nullptr) m_bootSector = std::make_unique<uint8_t[]>(kBootSectorImageSize);
  // Clears what a longer earlier image left: after a 512-byte sector, bytes 512 to 4095 are zero.
  std::memset(m_bootSector.get(), 0, kBootSectorImageSize);
  if (n > 0) std::memcpy(m_bootSector.get(), data, n);
}

const uint8_t* CFileSystemItemBase::GetBootSectorImage() const {
  // One shared block of zeros lets callers read the full size without a null check.
  static const uint8_t kZeroImage[kBootSectorImageSize] = {};
  return m_bootSector != nullptr ? m_bootSector.get() : kZeroImage;
}

}  // namespace zt
