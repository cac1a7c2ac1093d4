// The texts of one row of the disk list: the seven columns "Partition",
// "File System", "Capacity", "Used", "Unused", "Status" and "Type", as the
// main window shows them and the command line lists them.
#pragma once

#include <string>

namespace zt {

class IPartitionManagerItemInterface;

struct DiskListColumns {
  std::string partition;   // "*" for a gap, "X: label" or "* label"
  std::string fileSystem;  // "Unallocated " (trailing blank) for a gap
  std::string capacity;    // FormatSize texts
  std::string used;
  std::string unused;
  std::string status;  // "System", "Boot" or "None"
  std::string type;    // "Primary" or "Logical"
};

DiskListColumns DiskListColumnsOf(IPartitionManagerItemInterface& item);

// The seven texts each followed by "|", the row markup of the list.
std::string DiskListRowText(const DiskListColumns& columns);

}  // namespace zt
