// Sector access to one partition: sector 0 is the partition's first sector,
// and firstSector is added to every sector number. lastSector is kept for
// the owner's information; transfers are bounded by the drive, not by it.
//
// The drive is opened at the first transfer rather than at construction:
// every partition of every listed disk owns one of these, and a disk with
// sixty logical partitions must not cost sixty open descriptors. A failed
// open is reported by that transfer and retried by the next, as for
// CDiskStorage.
#pragma once

#include <cstdint>

#include "disk/device_operate_interface.h"
#include "disk/drive_file.h"

namespace zt {

class CFileSystemStorage : public IDeviceOperateInterface {
 public:
  CFileSystemStorage(int32_t diskNumber, const DriveSpec& drive, uint64_t firstSector,
                     uint64_t lastSector);

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector) override;
  uint32_t Flush() override { return m_device.SyncData(); }
  uint64_t HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                         int32_t bytesPerSector) override;

  int32_t GetDiskNumber() const { return m_diskNumber; }
  uint64_t GetFirstSector() const { return m_firstSector; }
  uint64_t GetLastSector() const { return m_lastSector; }

 private:
  // EOVERFLOW when a relative sector lies beyond the 64-bit sector range.
  uint32_t Absolute(uint64_t relative, uint64_t* absolute) const;

  DriveFile m_device;
  int32_t m_diskNumber;
  uint64_t m_firstSector;
  uint64_t m_lastSector;
};

}  // namespace zt
