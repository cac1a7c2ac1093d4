/*
 * Pairs a new partition storage with the file system class that matches a type code.
 */
#include "partition/file_system_item_factory.h"

#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/file_system_storage.h"
#include "partition/exfat_file_system.h"
#include "partition/fat16_file_system.h"
#include "partition/fat32_file_system.h"
#include "partition/ntfs_file_system.h"
#include "partition/other_file_system.h"
#include "partition/unformat_file_system.h"

namespace zt {

FileSystemItemFactory& FileSystemItemFactory::Instance() {
  static FileSystemItemFactory instance;
  return instance;
}

IFileSystemItemInterface* FileSystemItemFactory::CreateFileSystemItem(
    int32_t fileSystemType, uint64_t startSector, uint64_t endSector,
    IDiskManagerItemInterface* diskItem) {
  // Tested before the storage is allocated, so this early return has nothing to free.
  if (diskItem == nullptr) return nullptr;
  // The storage covers the partition's sector range, and the item made below takes ownership of
  // it.
  IDeviceOperateInterface* storage = new CFileSystemStorage(
      diskItem->GetDiskNumber(), diskItem->GetDrive(), startSector, endSector);
  IDiskEntryInterface* entry = diskItem->GetDiskEntry();
  // The disk entry's sector size is preferred; the disk item's own figure serves when there is no
  // entry.
  const int32_t bps = entry != nullptr ? entry->GetBytesPerSector() : diskItem->GetBytesPerSector();
  switch (fileSystemType) {
    case kFsUnformatted:
      return new CUnformatFileSystem(storage, bps);
    case kFsFat16:
      return new CFat16FileSystem(storage, bps);
    case kFsFat32:
      return new CFat32FileSystem(storage, bps);
    case kFsNtfs:
      return new CNtfsFileSystem(storage, bps);
    case kFsExfat:
      return new CExfatFileSystem(storage, bps);
    default:
      // Unknown codes land here together with kFsOther, so a non-null disk item always yields a
      // file system item.
      return new COtherFileSystem(storage, bps);
  }
}

}  // namespace zt
