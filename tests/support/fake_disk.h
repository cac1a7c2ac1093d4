// A disk manager item that is also its own disk entry, for formatter tests:
// its geometry is whatever the test sets, and its storage is the test's own
// device (or none). It lists no partitions and writes no layout.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"

namespace zt::test {

class FakeDisk : public IDiskManagerItemInterface, public IDiskEntryInterface {
 public:
  FakeDisk() = default;
  FakeDisk(IDeviceOperateInterface* device, uint64_t sectors, int32_t sectorBytes)
      : totalSectors(sectors), bytesPerSector(sectorBytes), storage(device) {}

  int32_t diskNumber = 0;
  uint64_t totalSectors = 0;
  int32_t bytesPerSector = 512;
  int32_t heads = 255;
  IDeviceOperateInterface* storage = nullptr;

  uint64_t GetTotalSectors() const override { return totalSectors; }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return totalSectors ? totalSectors - 1 : 0; }
  int32_t GetBytesPerSector() const override { return bytesPerSector; }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return diskNumber; }
  int32_t GetDiskType() const override { return 0; }
  int32_t GetTracksPerCylinder() const override { return heads; }
  int32_t GetSectorsPerTrack() const override { return 63; }
  int32_t ListPartitions(std::vector<PartitionLayoutRecord>&) override { return 0; }
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord>) override { return 0; }
  int32_t CreatePartitionManager() override { return 0; }
  IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }
  IDiskEntryInterface* GetDiskEntry() override { return this; }
  IDeviceOperateInterface* GetStorage() override { return storage; }
};

}  // namespace zt::test
