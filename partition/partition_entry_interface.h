// The fixed facts of a partition or a free region: position, size, flags,
// drive letter ('*' none, 0 for a free region) and space figures in bytes.
#pragma once

#include <cstdint>

namespace zt {

class IPartitionEntryInterface {
 public:
  virtual ~IPartitionEntryInterface() = default;
  virtual uint64_t GetSectorCount() const = 0;
  virtual uint64_t GetStartSector() const = 0;
  virtual uint64_t GetEndSector() const = 0;
  virtual int32_t GetBytesPerSector() const = 0;
  virtual uint64_t GetHiddenSectors() const = 0;
  virtual int32_t IsPrimary() const = 0;
  virtual int32_t IsActive() const = 0;
  virtual int32_t IsSystem() const = 0;
  virtual int32_t IsFree() const = 0;
  virtual uint64_t GetUsedBytes() const = 0;
  virtual uint64_t GetFreeBytes() const = 0;
  virtual uint64_t GetTotalBytes() const = 0;
  virtual char GetDriveLetter() const = 0;
};

}  // namespace zt
