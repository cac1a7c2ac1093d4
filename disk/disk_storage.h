// Sector access to a whole drive: sector 0 is the drive's first sector.
//
// The drive is opened at construction; a failed open shows at the first
// transfer, which opens it again (and so does every later transfer until an
// open succeeds). Owned by the drive's disk manager item.
#pragma once

#include <cstdint>

#include "disk/device_operate_interface.h"
#include "disk/drive_file.h"

namespace zt {

class CDiskStorage : public IDeviceOperateInterface {
 public:
  CDiskStorage(int32_t diskNumber, const DriveSpec& drive);

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector) override;
  uint64_t HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                         int32_t bytesPerSector) override;
  uint32_t Flush() override { return m_device.SyncData(); }

  int32_t GetDiskNumber() const { return m_diskNumber; }
  bool IsOpen() const { return m_device.IsOpen(); }

 private:
  int32_t m_diskNumber;
  DriveFile m_device;
};

}  // namespace zt
