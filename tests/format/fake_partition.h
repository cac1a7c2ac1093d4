// A partition of a fake disk for formatter tests: the partition item, its
// entry, file system item and manager, and the disk item with its entry, all
// in one object over a test's own ImageDevice. Only what the formatters read
// returns something meaningful.
#pragma once

#include <cstdint>

#include "disk/device_operate_interface.h"
#include "partition/file_system_item_interface.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/fake_disk.h"

namespace zt::test {

class FakePartition : public IPartitionManagerItemInterface,
                      public IPartitionEntryInterface,
                      public IFileSystemItemInterface,
                      public IPartitionMangerInterface {
 public:
  FakePartition(IDeviceOperateInterface* storage, uint64_t start, uint64_t count, int32_t bps,
                int32_t diskNumber)
      : m_storage(storage), m_start(start), m_count(count), m_bps(bps), m_disk(diskNumber) {}

  // Partition item and entry.
  uint64_t GetSectorCount() const override { return m_count; }
  uint64_t GetStartSector() const override { return m_start; }
  uint64_t GetEndSector() const override { return m_start + m_count - 1; }
  int32_t GetBytesPerSector() const override { return m_bps; }
  int32_t GetFileSystemType() const override { return 1; }
  uint64_t GetTotalBytes() const override { return m_count * m_bps; }
  uint64_t GetUsedBytes() const override { return 0; }
  uint64_t GetFreeBytes() const override { return 0; }
  char GetDriveLetter() const override { return '*'; }
  int32_t IsPrimary() const override { return 1; }
  int32_t IsActive() const override { return 0; }
  int32_t IsSystem() const override { return 0; }
  int32_t IsFree() const override { return 0; }
  const char* GetVolumeLabel() const override { return ""; }
  uint64_t GetHiddenSectors() const override { return m_start; }
  IPartitionEntryInterface* GetPartitionEntry() override { return this; }
  IFileSystemItemInterface* GetFileSystemItem() override { return m_storage ? this : nullptr; }
  IPartitionMangerInterface* GetPartitionManager() override { return this; }

  // File system item.
  bool IsBootSectorInvalid() const override { return false; }
  IDeviceOperateInterface* GetStorage() override { return m_storage; }

  // Partition manager: only the disk number matters.
  int32_t CanCreatePrimary() override { return 0; }
  int32_t CanCreateLogical(uint64_t) override { return 0; }
  int32_t CreatePartition(int32_t, uint64_t, uint64_t, int32_t, char) override { return 0; }
  int32_t ReservedOperation(uint64_t) override { return 0; }
  IPartitionManagerItemInterface* GetItem(uint32_t) override { return nullptr; }
  uint32_t GetItemCount() override { return 0; }
  int32_t Load() override { return 0; }
  int32_t GetDiskNumber() override { return m_disk; }
  int32_t GetPartitionNumber(uint64_t) override { return -1; }
  IPartitionManagerItemInterface* AddPendingPartition(int32_t, uint64_t, uint64_t, int32_t,
                                                      char) override {
    return nullptr;
  }

 private:
  IDeviceOperateInterface* m_storage;
  uint64_t m_start;
  uint64_t m_count;
  int32_t m_bps;
  int32_t m_disk;
};

}  // namespace zt::test
