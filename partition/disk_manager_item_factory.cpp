/*
 * Turns a disk entry into an MBR disk item when the disk type allows it, and otherwise uses up the
 * entry and returns null.
 */
#include "partition/disk_manager_item_factory.h"

#include "disk/disk_type.h"
#include "partition/mbr_disk_manager_item.h"

namespace zt {

DiskManagerItemFactory& DiskManagerItemFactory::Instance() {
  static DiskManagerItemFactory factory;
  return factory;
}

IDiskManagerItemInterface* DiskManagerItemFactory::Create(IDiskEntryInterface* entry,
                                                          const DriveSpec& drive, int32_t diskType,
                                                          bool wholeDiskVolume) {
  if (diskType != kDiskTypeMbr && diskType != kDiskTypeRemovableMedia) {
    // Ownership passed in with the call, so a refused entry has to be freed here.
    delete entry;
    return nullptr;
  }
  auto* item = new CMBRDiskManagerItem(entry, drive, wholeDiskVolume);
  item->CreatePartitionManager();
  return item;
}

}  // namespace zt
