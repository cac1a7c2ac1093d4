/*
 * Answers what a gap can hold by running the shared size calculation with the gap's usable space
 * and the sectors lost to boot records, both for a given alignment.
 */
#include "app/gap_partition_choices.h"

#include "app/partition_choices.h"
#include "partition/file_system_type.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

constexpr const char* kDefaultCluster = "Default";

}  // namespace

uint64_t LostSectorsInGap(IPartitionManagerItemInterface& gap, bool primary,
                          PartitionAlignment alignment) {
  return BootRecordSpace(gap, alignment, primary);
}

// True as soon as one size works; it does not say which.
bool GapTakesFileSystem(IPartitionManagerItemInterface& gap, int32_t fileSystemType,
                        const std::string& clusterName, bool primary,
                        PartitionAlignment alignment) {
  return WorkingSizesForGap(fileSystemType, clusterName, gap.GetBytesPerSector(),
                            UsableGapSpace(gap, alignment).bytes,
                            LostSectorsInGap(gap, primary, alignment))
      .any;
}

std::string PreselectedFileSystem(IPartitionManagerItemInterface& gap, bool primary,
                                  PartitionAlignment alignment) {
  // NTFS is the fallback and is not tested itself, so the answer does not promise that it fits.
  return GapTakesFileSystem(gap, kFsFat32, kDefaultCluster, primary, alignment) ? "FAT32" : "NTFS";
}

bool GapTakesAnyPartition(IPartitionManagerItemInterface& gap, PartitionAlignment alignment) {
  IPartitionMangerInterface* manager = gap.GetPartitionManager();
  if (manager == nullptr) return false;
  for (const bool primary : {true, false}) {
    // Whether a logical partition is possible depends on where the gap starts, so its start sector
    // is passed along.
    const bool possible = primary ? manager->CanCreatePrimary() != 0
                                  : manager->CanCreateLogical(gap.GetStartSector()) != 0;
    if (!possible) continue;
    // Both are tried with the default cluster size only, and the first fit ends the search.
    for (const int32_t fs : {kFsFat32, kFsNtfs}) {
      if (GapTakesFileSystem(gap, fs, kDefaultCluster, primary, alignment)) return true;
    }
  }
  return false;
}

}  // namespace zt
