// The program's disk list set to exactly the image files a test names, and
// emptied again afterwards so that no drive of one test stays listed for
// the next tests of the process.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/disk_source.h"

namespace zt {
class IPartitionManagerItemInterface;
}

namespace zt::test {

// Lists exactly these drives (disks 0, 1, ... in order) and rebuilds the
// disk list.
void ListDrives(std::vector<DriveSpec> drives);
// Lists no drive and rebuilds the disk list.
void ClearListedDrives();
// The first item of the listed disk that is a partition (not free space);
// nullptr when the disk, its partition manager or such an item is missing.
IPartitionManagerItemInterface* FirstPartition(int32_t diskNumber);

}  // namespace zt::test
