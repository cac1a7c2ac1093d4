// Builds the volume list from the kernel's view (partitions in sysfs, loop
// devices and their backing files, the mount table) and from the partition
// tables of the drives it is given. Kernel devices that show a
// drive's partition are that partition's volume; letters follow the rules
// of drive_letters.h. Only reads.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "disk/drive_spec.h"
#include "disk/mounted_volume_record.h"

namespace zt {

// The records in list order; drive n of drives is disk number n. inUse
// receives the disk numbers of drives with anything mounted, known to the
// kernel as partitions, or stacked upon.
std::vector<MountedVolumeRecord> BuildVolumeList(const std::vector<DriveSpec>& drives,
                                                 std::set<uint32_t>* inUse);

}  // namespace zt
