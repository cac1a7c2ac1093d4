/*
 * Hands out partition managers for MBR and removable disks, with Load already called on each,
 * through one shared factory without state.
 */
#include "partition/partition_manager_factory.h"

#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "partition/mbr_partition_manager.h"

namespace zt {

PartitionManagerFactory& PartitionManagerFactory::Instance() {
  static PartitionManagerFactory instance;
  return instance;
}

IPartitionMangerInterface* PartitionManagerFactory::Create(IDiskManagerItemInterface* diskItem) {
  if (diskItem == nullptr) return nullptr;
  const int32_t type = diskItem->GetDiskType();
  // Other disk types give null, so callers must test the result.
  if (type != kDiskTypeMbr && type != kDiskTypeRemovableMedia) return nullptr;
  auto* manager = new CMBRPartitionManager(diskItem);
  manager->Load();
  return manager;
}

}  // namespace zt
