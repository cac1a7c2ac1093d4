// What a new partition in a gap can be, by the sizes that really format:
// the file system the create dialog preselects, and whether the gap takes
// any partition at all. Both front ends decide with these, so a gap the
// window refuses is one the command line refuses too.
#pragma once

#include <cstdint>
#include <string>

#include "app/partition_alignment.h"

namespace zt {

class IPartitionManagerItemInterface;

// The sectors of the chosen space that are not the new volume: the EBR's
// space in front of a logical partition (BootRecordSpace), none for a
// primary one.
uint64_t LostSectorsInGap(IPartitionManagerItemInterface& gap, bool primary,
                          PartitionAlignment alignment = PartitionAlignment::kTrack);

// Whether some whole-MiB size of the gap, placed with alignment, formats as
// fileSystemType with the cluster size clusterName, as a primary or a
// logical partition.
bool GapTakesFileSystem(IPartitionManagerItemInterface& gap, int32_t fileSystemType,
                        const std::string& clusterName, bool primary,
                        PartitionAlignment alignment = PartitionAlignment::kTrack);

// "FAT32" when the gap takes a FAT32 partition of the default cluster size
// as the given kind, else "NTFS".
std::string PreselectedFileSystem(IPartitionManagerItemInterface& gap, bool primary,
                                  PartitionAlignment alignment = PartitionAlignment::kTrack);

// Whether the gap takes a FAT32 or an NTFS partition as a kind its disk
// can still create there.
bool GapTakesAnyPartition(IPartitionManagerItemInterface& gap,
                          PartitionAlignment alignment = PartitionAlignment::kTrack);

}  // namespace zt
