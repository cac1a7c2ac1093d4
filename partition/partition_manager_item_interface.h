// One row of a disk's partition model: a partition (with a file system item)
// or a free region (without one). Owned by its partition manager, or by the
// caller for a pending partition.
#pragma once

#include <cstdint>

namespace zt {

class IFileSystemItemInterface;
class IPartitionEntryInterface;
class IPartitionMangerInterface;

class IPartitionManagerItemInterface {
 public:
  virtual ~IPartitionManagerItemInterface() = default;
  virtual uint64_t GetSectorCount() const = 0;
  virtual uint64_t GetStartSector() const = 0;
  virtual uint64_t GetEndSector() const = 0;
  virtual int32_t GetBytesPerSector() const = 0;
  virtual int32_t GetFileSystemType() const = 0;  // only for items with a file system item
  virtual uint64_t GetTotalBytes() const = 0;
  virtual uint64_t GetUsedBytes() const = 0;
  virtual uint64_t GetFreeBytes() const = 0;
  virtual char GetDriveLetter() const = 0;
  virtual int32_t IsPrimary() const = 0;
  virtual int32_t IsActive() const = 0;
  virtual int32_t IsSystem() const = 0;
  virtual int32_t IsFree() const = 0;
  virtual const char* GetVolumeLabel() const = 0;
  virtual IPartitionEntryInterface* GetPartitionEntry() = 0;
  virtual IFileSystemItemInterface* GetFileSystemItem() = 0;  // may be null
  virtual IPartitionMangerInterface* GetPartitionManager() = 0;
};

}  // namespace zt
