/*
 * Fixes the position and flags of one region at construction, then settles its total and free
 * bytes, from which the used bytes are later derived by subtraction.
 */
#include "partition/partition_entry.h"

#include "disk/volume_probe.h"

namespace zt {

// The end sector is inclusive, so sectorCount must be at least 1: a start of 2048 with 100 sectors
// ends at 2147.
CPartitionEntry::CPartitionEntry(uint64_t startSector, uint64_t sectorCount, uint64_t hiddenSectors,
                                 int32_t bytesPerSector, char driveLetter, int32_t primary,
                                 int32_t active, int32_t system, int32_t freeRegion,
                                 const VolumeSpace* knownSpace)
    : m_cDriveLetter(driveLetter),
      m_n64SectorCount(sectorCount),
      m_n64StartSector(startSector),
      m_n64EndSector(startSector + sectorCount - 1),
      m_nBytesPerSector(bytesPerSector),
      m_n64HiddenSectors(hiddenSectors),
      m_bPrimary(primary),
      m_bActive(active),
      m_bSystem(system),
      m_bFree(freeRegion) {
  if (m_bFree != 0) {
    m_n64TotalBytes = m_n64SectorCount * static_cast<uint64_t>(m_nBytesPerSector);
    m_n64FreeBytes = m_n64TotalBytes;
  } else {
    ReadSpaceFigures(knownSpace);
  }
}

void CPartitionEntry::ReadSpaceFigures(const VolumeSpace* knownSpace) {
  // Figures with more free than total bytes are passed over, since the unsigned subtraction in
  // GetUsedBytes would wrap.
  if (knownSpace != nullptr && knownSpace->freeBytes <= knownSpace->totalBytes) {
    m_n64TotalBytes = knownSpace->totalBytes;
    m_n64FreeBytes = knownSpace->freeBytes;
    return;
  }
  uint64_t total = 0;
  uint64_t free = 0;
  const bool haveLetter = m_cDriveLetter != '*' && m_cDriveLetter != 0;
  if (haveLetter && QueryVolumeSpace(m_cDriveLetter, &total, &free) && free <= total) {
    m_n64TotalBytes = total;
    m_n64FreeBytes = free;
    return;
  }
  // Zero free bytes makes the region count as wholly used: 100 sectors of 512 bytes give 51200
  // used.
  m_n64FreeBytes = 0;
  m_n64TotalBytes = m_n64SectorCount * static_cast<uint64_t>(m_nBytesPerSector);
}

}  // namespace zt
