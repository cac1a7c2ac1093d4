/*
 * Swaps the drive source behind the shared DiskManager and looks partitions up in the list it then
 * holds. That state is process-wide, so a list outlives the test that set it unless it is cleared.
 */
#include "tests/support/listed_disks.h"

#include <utility>

#include "disk/disk_manager_item_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt::test {

void ListDrives(std::vector<DriveSpec> drives) {
  DiskManager::SetSource(DiskSource::Named(std::move(drives)));
  // Refresh has to follow SetSource, or the list would still reflect the previous source.
  DiskManager::Instance().Refresh();
}

void ClearListedDrives() { ListDrives({}); }

IPartitionManagerItemInterface* FirstPartition(int32_t diskNumber) {
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(diskNumber);
  if (disk == nullptr || disk->GetPartitionManager() == nullptr) return nullptr;
  IPartitionMangerInterface* manager = disk->GetPartitionManager();
  for (uint32_t i = 0; i < manager->GetItemCount(); ++i) {
    IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (item != nullptr && !item->IsFree()) return item;
  }
  return nullptr;
}

}  // namespace zt::test
