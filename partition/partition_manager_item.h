// One row of a disk's partition model: a partition, which owns its entry and
// its file system item, or a free region, which has no file system item.
//
// The volume label is read once at construction and stored as found on the
// volume (at most 63 bytes). It is text from the disk: it is shown, never
// used to build a path or a command.
#pragma once

#include <cstdint>
#include <memory>

#include "disk/volume_probe.h"
#include "partition/file_system_item_interface.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

class CPartitionManagerItem : public IPartitionManagerItemInterface {
 public:
  // Takes ownership of entry; manager is not owned. The label is probed from
  // the partition's sectors, unless the caller already probed them and
  // passes what it found.
  CPartitionManagerItem(IPartitionEntryInterface* entry, IPartitionMangerInterface* manager,
                        const VolumeInfo* probed = nullptr);
  ~CPartitionManagerItem() override;

  // Attaches (and takes ownership of) the file system item once. Returns 0.
  int32_t SetFileSystemItem(IFileSystemItemInterface* item);

  uint64_t GetSectorCount() const override { return m_pEntry->GetSectorCount(); }
  uint64_t GetStartSector() const override { return m_pEntry->GetStartSector(); }
  uint64_t GetEndSector() const override { return m_pEntry->GetEndSector(); }
  int32_t GetBytesPerSector() const override { return m_pEntry->GetBytesPerSector(); }
  // 0 for a free region, which has no file system.
  int32_t GetFileSystemType() const override;
  uint64_t GetTotalBytes() const override { return m_pEntry->GetTotalBytes(); }
  uint64_t GetUsedBytes() const override { return m_pEntry->GetUsedBytes(); }
  uint64_t GetFreeBytes() const override { return m_pEntry->GetFreeBytes(); }
  char GetDriveLetter() const override { return m_pEntry->GetDriveLetter(); }
  int32_t IsPrimary() const override { return m_pEntry->IsPrimary(); }
  int32_t IsActive() const override { return m_pEntry->IsActive(); }
  int32_t IsSystem() const override { return m_pEntry->IsSystem(); }
  int32_t IsFree() const override { return m_pEntry->IsFree(); }
  const char* GetVolumeLabel() const override { return m_szVolumeLabel; }
  IPartitionEntryInterface* GetPartitionEntry() override { return m_pEntry.get(); }
  IFileSystemItemInterface* GetFileSystemItem() override { return m_pFileSystemItem.get(); }
  IPartitionMangerInterface* GetPartitionManager() override { return m_pManager; }

 private:
  void ReadVolumeLabel(const VolumeInfo* probed);

  char m_szVolumeLabel[64] = {};
  std::unique_ptr<IFileSystemItemInterface> m_pFileSystemItem;
  std::unique_ptr<IPartitionEntryInterface> m_pEntry;
  IPartitionMangerInterface* m_pManager;
};

}  // namespace zt
