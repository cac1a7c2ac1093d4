// The line of the create/format dialog that names what the operation works
// on, in the words of the main window's rows: "Disk 2 (/srv/disk.img),
// partition DATA, FAT32, 255.00 MB, 1.50 MB used" for a partition and
// "Disk 2 (/srv/disk.img), unallocated space, 123.97 MB" for a gap. The
// disk number is the one the window shows (its place in the disk list,
// counting from 1); the disk is named by its image file or device node.
#pragma once

#include <string>

namespace zt {

class IPartitionManagerItemInterface;

std::string DialogTargetText(IPartitionManagerItemInterface& item);

}  // namespace zt
