// The fixed facts of one listed drive, as found at enumeration: size in
// sectors, sector size, heads and sectors per track, disk number and type.
// Immutable; the first sector is always 0 and the last is total - 1.
#pragma once

#include <cstdint>

#include "disk/disk_entry_interface.h"

namespace zt {

class CDiskEntry : public IDiskEntryInterface {
 public:
  CDiskEntry(uint64_t totalSectors, int32_t bytesPerSector, int32_t tracksPerCylinder,
             int32_t sectorsPerTrack, int32_t diskNumber, int32_t diskType)
      : m_totalSectors(totalSectors),
        m_lastSector(totalSectors == 0 ? 0 : totalSectors - 1),
        m_bytesPerSector(bytesPerSector),
        m_tracksPerCylinder(tracksPerCylinder),
        m_sectorsPerTrack(sectorsPerTrack),
        m_diskNumber(diskNumber),
        m_diskType(diskType) {}

  uint64_t GetTotalSectors() const override { return m_totalSectors; }
  uint64_t GetFirstSector() const override { return m_firstSector; }
  uint64_t GetLastSector() const override { return m_lastSector; }
  int32_t GetBytesPerSector() const override { return m_bytesPerSector; }
  int32_t GetTracksPerCylinder() const override { return m_tracksPerCylinder; }
  int32_t GetSectorsPerTrack() const override { return m_sectorsPerTrack; }
  int32_t GetReserved() const override { return m_reserved; }
  int32_t GetDiskNumber() const override { return m_diskNumber; }
  int32_t GetDiskType() const override { return m_diskType; }

 private:
  uint64_t m_totalSectors;
  uint64_t m_firstSector = 0;
  uint64_t m_lastSector;
  int32_t m_bytesPerSector;
  int32_t m_tracksPerCylinder;
  int32_t m_sectorsPerTrack;
  int32_t m_reserved = 0;
  int32_t m_diskNumber;
  int32_t m_diskType;
};

}  // namespace zt
