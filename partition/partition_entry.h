// The fixed facts of one partition or free region of a disk's model.
//
// An entry is immutable once built: position and size in sectors, the
// hidden-sector value (a primary's start, a logical's distance from its EBR,
// the disk's sectors per track for a free region), flags, the drive letter
// ('*' none, 0 for a free region) and the space figures, read once here.
#pragma once

#include <cstdint>

#include "disk/volume_space.h"
#include "partition/partition_entry_interface.h"

namespace zt {

class CPartitionEntry : public IPartitionEntryInterface {
 public:
  // A free region counts as wholly free. A partition takes knownSpace when
  // the caller read the volume's figures (from its mount or from the volume
  // itself), else the figures of the mounted volume with its letter, or else
  // counts as wholly used.
  CPartitionEntry(uint64_t startSector, uint64_t sectorCount, uint64_t hiddenSectors,
                  int32_t bytesPerSector, char driveLetter, int32_t primary, int32_t active,
                  int32_t system, int32_t freeRegion, const VolumeSpace* knownSpace = nullptr);

  uint64_t GetSectorCount() const override { return m_n64SectorCount; }
  uint64_t GetStartSector() const override { return m_n64StartSector; }
  uint64_t GetEndSector() const override { return m_n64EndSector; }
  int32_t GetBytesPerSector() const override { return m_nBytesPerSector; }
  uint64_t GetHiddenSectors() const override { return m_n64HiddenSectors; }
  int32_t IsPrimary() const override { return m_bPrimary; }
  int32_t IsActive() const override { return m_bActive; }
  int32_t IsSystem() const override { return m_bSystem; }
  int32_t IsFree() const override { return m_bFree; }
  uint64_t GetUsedBytes() const override { return m_n64TotalBytes - m_n64FreeBytes; }
  uint64_t GetFreeBytes() const override { return m_n64FreeBytes; }
  uint64_t GetTotalBytes() const override { return m_n64TotalBytes; }
  char GetDriveLetter() const override { return m_cDriveLetter; }

 private:
  void ReadSpaceFigures(const VolumeSpace* knownSpace);

  char m_cDriveLetter;
  uint64_t m_n64SectorCount;
  uint64_t m_n64StartSector;
  uint64_t m_n64EndSector;
  int32_t m_nBytesPerSector;
  uint64_t m_n64HiddenSectors;
  uint64_t m_n64TotalBytes = 0;
  uint64_t m_n64FreeBytes = 0;
  int32_t m_bPrimary;
  int32_t m_bActive;
  int32_t m_bSystem;
  int32_t m_bFree;
};

}  // namespace zt
