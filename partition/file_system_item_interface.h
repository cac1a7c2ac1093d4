// The file system of one partition: its type and the partition-relative
// storage (sector 0 = the partition's first sector) the formatters write to.
#pragma once

#include <cstdint>

namespace zt {

class IDeviceOperateInterface;

class IFileSystemItemInterface {
 public:
  virtual ~IFileSystemItemInterface() = default;
  virtual int32_t GetFileSystemType() const = 0;
  virtual bool IsBootSectorInvalid() const = 0;
  virtual IDeviceOperateInterface* GetStorage() = 0;
};

}  // namespace zt
