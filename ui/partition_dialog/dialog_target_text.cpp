#include "ui/partition_dialog/dialog_target_text.h"

#include "app/disk_list_text.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "disk/shown_disk_number.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

namespace {

// "Disk N (PATH)" with N as the window numbers its disk rows; the disk type
// stands in for a drive that has no path.
std::string DiskPart(IPartitionManagerItemInterface& item) {
  DiskManager& disks = DiskManager::Instance();
  for (int32_t i = 0; i < disks.GetDiskCount(); ++i) {
    IDiskManagerItemInterface* disk = disks.GetDiskItem(i);
    if (disk == nullptr || disk->GetPartitionManager() != item.GetPartitionManager()) continue;
    std::string name = disk->GetDrivePath();
    if (name.empty()) name = GetDiskTypeName(disk->GetDiskType());
    return "Disk " + std::to_string(ShownDiskNumber(disk->GetDiskNumber())) + " (" + name + ")";
  }
  return "Disk ?";
}

// The partition column without the "no letter" mark: "E: DATA", "DATA".
std::string PartitionName(const DiskListColumns& columns) {
  std::string name = columns.partition;
  if (name.rfind("* ", 0) == 0) name.erase(0, 2);
  if (name.empty() || name.back() == ' ') name += "(no label)";
  return name;
}

}  // namespace

std::string DialogTargetText(IPartitionManagerItemInterface& item) {
  const DiskListColumns columns = DiskListColumnsOf(item);
  if (item.IsFree()) return DiskPart(item) + ", unallocated space, " + columns.capacity;
  return DiskPart(item) + ", partition " + PartitionName(columns) + ", " + columns.fileSystem +
         ", " + columns.capacity + ", " + columns.used + " used";
}

}  // namespace zt
