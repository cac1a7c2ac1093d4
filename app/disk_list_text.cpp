/*
 * Turns one partition or gap into the texts of its disk list row, and joins such texts into the
 * row markup.
 */
#include "app/disk_list_text.h"

#include <cstdio>

#include "partition/file_system_type.h"
#include "partition/format_size.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

DiskListColumns DiskListColumnsOf(IPartitionManagerItemInterface& item) {
  DiskListColumns c;
  const bool gap = item.IsFree() != 0;
  if (gap) {
    c.partition = '*';
    c.fileSystem = "Unallocated ";
  } else {
    // The row's buffer holds 63 characters; longer labels are cut there.
    char buf[64];
    const char letter = item.GetDriveLetter();
    const char* label = item.GetVolumeLabel() ? item.GetVolumeLabel() : "";
    // The prefix shares the 63 characters: "C: " leaves 60 for the label, "* " leaves 61. A
    // missing label was replaced by an empty one above, since %s must not get a null pointer.
    snprintf(buf, sizeof buf, letter != '*' ? "%c: %s" : "%c %s", letter, label);
    c.partition = buf;
    c.fileSystem = GetFileSystemName(item.GetFileSystemType());
  }
  c.capacity = FormatSize(static_cast<int64_t>(item.GetTotalBytes()));
  c.used = FormatSize(static_cast<int64_t>(item.GetUsedBytes()));
  c.unused = FormatSize(static_cast<int64_t>(item.GetFreeBytes()));
  // System wins: an item that is both system and active shows "System".
  c.status = item.IsSystem() ? "System" : item.IsActive() ? "Boot" : "None";
  c.type = item.IsPrimary() ? "Primary" : "Logical";
  return c;
}

std::string DiskListRowText(const DiskListColumns& c) {
  return c.partition + "|" + c.fileSystem + "|" + c.capacity + "|" + c.used + "|" + c.unused + "|" +
         c.status + "|" + c.type + "|";
}

}  // namespace zt
