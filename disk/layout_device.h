// The drive handle through which a disk's partition table is listed and
// written. Opening it reads sector 0 and keeps the disk signature at byte
// 440, which every newly written layout carries again. The table reader and
// writer use it as a whole-disk sector device. A drive that cannot be
// opened is opened again by the next layout operation, which fails with the
// open's errno while that keeps failing; a read-only drive answers EROFS to
// every write.
#pragma once

#include <cstdint>

#include "disk/device_operate_interface.h"
#include "disk/drive_file.h"

namespace zt {

class LayoutDevice : public IDeviceOperateInterface {
 public:
  LayoutDevice(int32_t diskNumber, const DriveSpec& drive, int32_t bytesPerSector);

  // Opens the drive when it is not open and reads the signature. 0 or errno.
  uint32_t EnsureOpen();

  int32_t GetDiskNumber() const { return m_diskNumber; }
  int32_t GetBytesPerSector() const { return m_bytesPerSector; }
  uint32_t GetDiskSignature() const { return m_diskSignature; }
  bool IsOpen() const { return m_device.IsOpen(); }
  DriveFile& Drive() { return m_device; }

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;

 private:
  int32_t m_diskNumber;
  int32_t m_bytesPerSector;
  uint32_t m_diskSignature = 0;
  DriveFile m_device;
};

}  // namespace zt
