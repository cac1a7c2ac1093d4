// The sector interface over a DriveFile someone else owns, for readers that
// take an IDeviceOperateInterface (the MBR table reader) while the caller
// keeps the open drive.
#pragma once

#include "disk/device_operate_interface.h"
#include "disk/drive_file.h"

namespace zt {

class DriveFileDevice : public IDeviceOperateInterface {
 public:
  explicit DriveFileDevice(DriveFile& drive) : m_drive(drive) {}

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override {
    return m_drive.WriteSectors(buffer, firstSector, sectorCount, bytesPerSector);
  }
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override {
    return m_drive.ReadSectors(buffer, firstSector, sectorCount, bytesPerSector);
  }

 private:
  DriveFile& m_drive;
};

}  // namespace zt
