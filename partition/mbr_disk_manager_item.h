// A listed drive: its entry, whole-disk storage, layout device and, once
// CreatePartitionManager ran, its partition manager, all owned, and the
// drive they all open.
//
// A drive whose sector 0 is a volume boot sector (a removable medium that
// holds one file system and no partition table) lists no partitions: its
// boot code is never read as table entries, and the partition model treats
// it as one volume at offset 0 (the mount-point list carries that volume).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/disk_entry_interface.h"
#include "disk/disk_geometry.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_storage.h"
#include "disk/layout_device.h"

namespace zt {

class IPartitionMangerInterface;

class CMBRDiskManagerItem : public IDiskManagerItemInterface, public IDiskGeometry {
 public:
  // Takes ownership of entry; drive is the drive of the entry's disk number.
  CMBRDiskManagerItem(IDiskEntryInterface* entry, const DriveSpec& drive,
                      bool wholeDiskVolume = false);
  ~CMBRDiskManagerItem() override;

  uint64_t GetTotalSectors() const override { return m_entry->GetTotalSectors(); }
  uint64_t GetFirstSector() const override { return m_entry->GetFirstSector(); }
  uint64_t GetLastSector() const override { return m_entry->GetLastSector(); }
  int32_t GetBytesPerSector() const override { return m_entry->GetBytesPerSector(); }
  int32_t GetReserved() const override { return m_entry->GetReserved(); }
  int32_t GetDiskNumber() const override { return m_entry->GetDiskNumber(); }
  int32_t GetDiskType() const override { return m_entry->GetDiskType(); }
  int32_t GetTracksPerCylinder() const override { return m_entry->GetTracksPerCylinder(); }
  int32_t GetSectorsPerTrack() const override { return m_entry->GetSectorsPerTrack(); }

  int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) override;
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) override;
  int32_t CreatePartitionManager() override;
  IPartitionMangerInterface* GetPartitionManager() override { return m_partitionManager.get(); }
  IDiskEntryInterface* GetDiskEntry() override { return m_entry.get(); }
  IDeviceOperateInterface* GetStorage() override { return m_storage.get(); }
  const TableFindings& GetTableFindings() const override { return m_findings; }
  bool IsWriteProtected() override;
  std::string GetDrivePath() const override;
  const DriveSpec& GetDrive() const override { return m_drive; }
  bool KernelCanFollow(const std::vector<PartitionLayoutRecord>& records,
                       std::string* why) override;
  bool NothingInUseOver(uint64_t firstSector, uint64_t lastSector, std::string* why) override;
  std::string KernelSyncProblem() const override;
  std::string LayoutWriteFailure() const override { return m_writeFailure; }
  uint32_t FlushDrive(std::string* why) override;
  int32_t FitPartitionType(uint64_t startSector, uint8_t type, bool* changed) override;

  // Sector 0 holds a volume boot sector, not a partition table.
  bool HasWholeDiskVolume() const { return m_wholeDiskVolume; }
  LayoutDevice& GetLayoutDevice() { return *m_layoutDevice; }
  // Findings of the last ListPartitions, then what the last
  // WritePartitionLayout could not tell the kernel ("path: what").
  std::vector<std::string> TableProblems() const;

 private:
  std::unique_ptr<IDiskEntryInterface> m_entry;
  DriveSpec m_drive;
  std::unique_ptr<CDiskStorage> m_storage;
  std::unique_ptr<LayoutDevice> m_layoutDevice;
  std::unique_ptr<IPartitionMangerInterface> m_partitionManager;
  bool m_wholeDiskVolume;
  TableFindings m_findings;
  std::vector<std::string> m_writeProblems;
  std::string m_writeFailure;
};

}  // namespace zt
