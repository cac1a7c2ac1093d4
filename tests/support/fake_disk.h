// The one fake disk of the tests: a disk manager item whose geometry is
// whatever the test sets in `entry` and whose storage is the test's own
// device (a MemoryDisk, an ImageDevice) or none. Its table lives on that
// device: ListPartitions reads it with ReadMbrTable and
// WritePartitionLayout writes it with WriteMbrLayout, keeping every layout
// it was handed in `written`. Without a device it lists no partitions and
// writes nothing. Probes of its partitions read `drive`, none unless the
// test names one.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_geometry.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/partition_layout_record.h"
#include "disk/table_findings.h"

namespace zt::test {

class FakeDiskEntry : public IDiskEntryInterface {
 public:
  uint64_t GetTotalSectors() const override { return total; }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return total != 0 ? total - 1 : 0; }
  int32_t GetBytesPerSector() const override { return bps; }
  int32_t GetTracksPerCylinder() const override { return heads; }
  int32_t GetSectorsPerTrack() const override { return sectorsPerTrack; }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return diskNumber; }
  int32_t GetDiskType() const override { return diskType; }

  uint64_t total = 0;
  int32_t bps = 512;
  int32_t heads = 255;
  int32_t sectorsPerTrack = 63;
  int32_t diskNumber = 99;  // not a drive of any source: probes find nothing
  int32_t diskType = 0;
};

class FakeDisk : public IDiskManagerItemInterface, public IDiskGeometry {
 public:
  explicit FakeDisk(IDeviceOperateInterface* device = nullptr) : m_device(device) {}
  FakeDisk(IDeviceOperateInterface* device, uint64_t sectors, int32_t sectorBytes)
      : m_device(device) {
    entry.total = sectors;
    entry.bps = sectorBytes;
  }

  uint64_t GetTotalSectors() const override { return entry.GetTotalSectors(); }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return entry.GetLastSector(); }
  int32_t GetBytesPerSector() const override { return entry.GetBytesPerSector(); }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return entry.GetDiskNumber(); }
  int32_t GetDiskType() const override { return entry.GetDiskType(); }
  int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) override;
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) override;
  int32_t CreatePartitionManager() override { return 0; }
  IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }
  IDiskEntryInterface* GetDiskEntry() override { return &entry; }
  IDeviceOperateInterface* GetStorage() override { return m_device; }
  int32_t GetTracksPerCylinder() const override { return entry.GetTracksPerCylinder(); }
  int32_t GetSectorsPerTrack() const override { return entry.GetSectorsPerTrack(); }
  const TableFindings& GetTableFindings() const override { return m_findings; }
  const DriveSpec& GetDrive() const override { return drive; }

  FakeDiskEntry entry;
  DriveSpec drive;  // what probes of its partitions read; none by default
  uint32_t signature = 0x12345678;
  std::vector<std::vector<PartitionLayoutRecord>> written;  // every layout handed to us

 private:
  IDeviceOperateInterface* m_device;
  TableFindings m_findings;
};

}  // namespace zt::test
