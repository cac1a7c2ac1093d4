// The partition model of one disk: partitions and free regions of at least
// one cylinder, in increasing start sector. (The interface name is spelt so
// throughout the program.)
#pragma once

#include <cstdint>

namespace zt {

class IPartitionManagerItemInterface;

class IPartitionMangerInterface {
 public:
  virtual ~IPartitionMangerInterface() = default;
  virtual int32_t CanCreatePrimary() = 0;
  virtual int32_t CanCreateLogical(uint64_t startSector) = 0;
  // 0, -3 write-protected, another negative code for a refused layout, or an errno.
  virtual int32_t CreatePartition(int32_t fileSystemType, uint64_t startSector,
                                  uint64_t sectorCount, int32_t primary, char driveLetter) = 0;
  virtual int32_t ReservedOperation(uint64_t sector) = 0;
  virtual IPartitionManagerItemInterface* GetItem(uint32_t index) = 0;  // null past the end
  virtual uint32_t GetItemCount() = 0;
  virtual int32_t Load() = 0;
  virtual int32_t GetDiskNumber() = 0;
  virtual int32_t GetPartitionNumber(uint64_t startSector) = 0;  // -1 when none
  // A new item not in the model; the caller owns it. null when the space is
  // not free, so that nothing is ever formatted over a partition.
  virtual IPartitionManagerItemInterface* AddPendingPartition(int32_t fileSystemType,
                                                              uint64_t startSector,
                                                              uint64_t sectorCount, int32_t primary,
                                                              char driveLetter) = 0;
};

}  // namespace zt
