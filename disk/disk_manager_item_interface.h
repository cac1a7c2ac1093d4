// One usable drive of the disk list: its entry, whole-disk storage, table
// access and partition manager. Owned by DiskManager; dead after Refresh.
#pragma once

#include <cstdint>
#include <vector>

#include "partition/partition_layout_record.h"

namespace zt {

class IDeviceOperateInterface;
class IDiskEntryInterface;
class IPartitionMangerInterface;

class IDiskManagerItemInterface {
 public:
  virtual ~IDiskManagerItemInterface() = default;
  virtual uint64_t GetTotalSectors() const = 0;
  virtual uint64_t GetFirstSector() const = 0;
  virtual uint64_t GetLastSector() const = 0;
  virtual int32_t GetBytesPerSector() const = 0;
  virtual int32_t GetReserved() const = 0;
  virtual int32_t GetDiskNumber() const = 0;
  virtual int32_t GetDiskType() const = 0;

  // Reads the MBR and EBR chain: real partitions only, in table order.
  // 0 or an errno.
  virtual int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) = 0;

  // Writes the whole MBR layout (records in increasing start sector).
  // 0, -3 when write-protected, another negative code of the error table for
  // a layout refused before writing, or an errno.
  virtual int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) = 0;

  virtual int32_t CreatePartitionManager() = 0;
  virtual IPartitionMangerInterface* GetPartitionManager() = 0;
  virtual IDiskEntryInterface* GetDiskEntry() = 0;
  virtual IDeviceOperateInterface* GetStorage() = 0;
};

}  // namespace zt
