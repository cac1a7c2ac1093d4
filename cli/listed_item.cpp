#include "cli/listed_item.h"

#include <strings.h>
#include <unistd.h>

#include "cli/cli_args.h"
#include "cli/command_table.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/shown_disk_number.h"
#include "partition/disk_manager.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

// "the disks are 1 to N" for the drives of the disk source.
std::string ShownDiskRange() {
  // This counts the source's drives, listed or not, so a number within the range can still fail in
  // FindListedItem.
  const int32_t drives = DiskManager::Source().GetDriveCount();
  const std::string first = std::to_string(kFirstShownDiskNumber);
  if (drives <= 0) return "disks are numbered from " + first;
  if (drives == 1) return "the only disk is " + first;
  return "the disks are " + first + " to " + std::to_string(ShownDiskNumber(drives - 1));
}

}  // namespace

bool ParseItemArgument(const char* command, const ParsedArgs& parsed, const char* what,
                       int32_t* diskNumber, uint32_t* index) {
  // No reference and two or more are refused alike, before positional[0] is read.
  if (parsed.positional.size() != 1) {
    UsageError(command, std::string("expected one ") + what + " D:I");
    return false;
  }
  int32_t shown = 0;
  if (!ParseItemRef(parsed.positional[0], &shown, index)) {
    UsageError(command, "bad item reference " + parsed.positional[0] + " (want D:I)");
    return false;
  }
  if (!DiskNumberFromShown(static_cast<uint32_t>(shown), diskNumber)) {
    UsageError(command, "bad item reference " + parsed.positional[0] + ": there is no disk " +
                            std::to_string(shown) + "; " + ShownDiskRange() +
                            ", as list shows them");
    return false;
  }
  return true;
}

IPartitionManagerItemInterface* FindListedItem(int32_t diskNumber, uint32_t index,
                                               std::string* error) {
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(diskNumber);
  if (!disk) {
    *error = "disk " + std::to_string(ShownDiskNumber(diskNumber)) + " is not listed";
    // Without root no drive of the machine opens at all.
    if (DiskManager::Instance().GetDiskCount() == 0 && geteuid() != 0) {
      *error += " (no drive could be opened: raw disk access needs root)";
    }
    return nullptr;
  }
  IPartitionMangerInterface* manager = disk->GetPartitionManager();
  // A disk without a manager is treated like one without the item: both give null and the same
  // error.
  IPartitionManagerItemInterface* item = manager ? manager->GetItem(index) : nullptr;
  if (!item)
    *error = "disk " + std::to_string(ShownDiskNumber(diskNumber)) + " has no item " +
             std::to_string(index);
  return item;
}

// Returns the spelling from choices, not the typed one: "ntfs" matched against "NTFS" gives
// "NTFS". The first match wins, and no match gives an empty string, which ParseFormatOptions
// refuses.
std::string MatchChoice(const std::string& typed, const std::vector<std::string>& choices) {
  for (const std::string& c : choices) {
    if (strcasecmp(c.c_str(), typed.c_str()) == 0) return c;
  }
  return "";
}

}  // namespace zt
