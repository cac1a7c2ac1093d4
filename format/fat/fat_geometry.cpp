/*
 * Turns a volume's sector count and cluster size into the positions and sizes of its FAT areas.
 * PlanFatLayout must come first: it fills the plan with the fixed areas and a FAT size.
 * FinishFatLayout then works on that same plan, after the caller has settled the reserved sectors,
 * and derives the cluster count without resizing the FAT. GeometricClusterCount gives the uncapped
 * count for the same plan, while ClusterByteOffset needs no plan and works from a boot sector
 * image.
 */
#include "format/fat/fat_geometry.h"

#include <cmath>

#include "base/byte_order.h"
#include "base/layout/fat_layout.h"
#include "format/fat_format_request.h"

namespace zt::fat {
namespace {

constexpr uint32_t kFat32ReservedSectors = 32;
constexpr uint32_t kFat16ReservedSectors = 1;
constexpr uint32_t kFat16RootDirSectors = 32;
// The FAT32 data remainder joins the reserved area only while the reserved
// area stays at most this large.
constexpr uint32_t kFat32MaxAlignedReserved = 38;

float EntrySizeForClusters(uint64_t n) {
  if (n < kFat16MinClusters) return 1.5f;
  if (n < kFat32MinClusters) return 2.0f;
  return 4.0f;
}

}  // namespace

// Solves for the FAT size in one step, since the FATs take space from the clusters they describe.
// Each FAT holds an entry per cluster plus two reserved ones, hence the two extra clusters in
// span. With 1000000 sectors, 32 reserved, 8 per cluster, 512-byte sectors and 4-byte entries,
// 999984 * 4 / (4096 + 8) is 974.6, and adding 1 before truncation gives 975.
uint32_t CalcFatSectors(uint64_t total, uint32_t reserved, uint32_t rootDirSectors,
                        uint32_t sectorsPerCluster, uint32_t bytesPerSector, float entrySize,
                        uint32_t fatCopies) {
  if (sectorsPerCluster == 0 || fatCopies == 0 || bytesPerSector == 0) return 0;
  // Without this exit the added 1.0 would yield one sector for a zero entry size.
  if (entrySize > -0.01f && entrySize < 0.01f) return 0;
  // Signed, so that areas larger than the volume give a negative span and end as 0 instead of
  // wrapping.
  const int64_t span = static_cast<int64_t>(total) - static_cast<int64_t>(reserved) -
                       static_cast<int64_t>(rootDirSectors) +
                       2 * static_cast<int64_t>(sectorsPerCluster);
  const double entry = entrySize;
  const double sectors =
      static_cast<double>(span) * entry /
          (static_cast<double>(bytesPerSector) * sectorsPerCluster + fatCopies * entry) +
      1.0;
  if (sectors <= 0) return 0;
  // Converting a double beyond the uint32_t range is undefined, so the result saturates.
  if (sectors >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(sectors);
}

uint32_t CalcClusterCount(uint64_t total, uint32_t reserved, uint32_t fatSectors,
                          uint32_t rootDirSectors, uint32_t sectorsPerCluster, uint32_t fatCopies,
                          uint32_t bytesPerSector) {
  if (sectorsPerCluster == 0) return 0;
  const uint64_t overhead = uint64_t{reserved} + uint64_t{fatSectors} * fatCopies + rootDirSectors;
  // A volume too small for its own FATs has no data area; without this the
  // unsigned difference would wrap into a huge cluster count.
  if (overhead >= total) return 0;
  uint32_t n = static_cast<uint32_t>((total - overhead) / sectorsPerCluster);
  // The entry size follows the count just computed, not the FAT type the caller planned for.
  const double entry = EntrySizeForClusters(n);
  const double fatBytes = static_cast<double>(bytesPerSector) * fatSectors;
  if ((static_cast<double>(n) + 2) * entry > fatBytes) {
    // Entries 0 and 1 describe no cluster. One 512-byte FAT sector at 1.5 bytes per entry gives
    // 341.3 - 2, so at most 339 clusters.
    const double capped = fatBytes / entry - 2;
    n = capped > 0 ? static_cast<uint32_t>(capped) : 0;
  }
  return n;
}

uint64_t ClusterByteOffset(const uint8_t* bootSector, uint32_t cluster, uint32_t fatType) {
  if (cluster < 2) return 0;
  const uint64_t bps = LoadLE16(bootSector + kBytesPerSectorOffset);
  const uint64_t spc = bootSector[kSectorsPerClusterOffset];
  const uint64_t reserved = LoadLE16(bootSector + kReservedSectorsOffset);
  const uint64_t copies = bootSector[kFatCountOffset];
  // Data clusters are numbered from 2, so cluster 2 adds nothing here.
  const uint64_t clusterPart = uint64_t{cluster - 2} * spc * bps;
  switch (fatType) {
    case kFatType12:
    case kFatType16: {
      const uint64_t fatSectors = LoadLE16(bootSector + kFatSectors16Offset);
      const uint64_t rootEntries = LoadLE16(bootSector + kRootEntriesOffset);
      return reserved * bps + copies * fatSectors * bps + rootEntries * kDirEntrySize + clusterPart;
    }
    case kFatType32: {
      const uint64_t fatSectors = LoadLE32(bootSector + kFat32FatSectorsOffset);
      // No root directory term: on FAT32 the root lies in ordinary clusters.
      return reserved * bps + copies * fatSectors * bps + clusterPart;
    }
    default:
      return 0;
  }
}

bool PlanFatLayout(uint32_t fatType, uint32_t totalSectors, uint32_t sectorsPerCluster,
                   uint32_t bytesPerSector, FatLayoutPlan* plan) {
  switch (fatType) {
    case kFatType12:
      *plan = {kFat16ReservedSectors, kFat16RootDirSectors, 0, 0, 1.5f};
      break;
    case kFatType16:
      *plan = {kFat16ReservedSectors, kFat16RootDirSectors, 0, 0, 2.0f};
      break;
    case kFatType32:
      *plan = {kFat32ReservedSectors, 0, 0, 0, 4.0f};
      break;
    default:
      return false;
  }
  // clusterCount stays 0 until FinishFatLayout.
  plan->fatSectors = CalcFatSectors(totalSectors, plan->reservedSectors, plan->rootDirSectors,
                                    sectorsPerCluster, bytesPerSector, plan->entrySize, kFatCopies);
  return true;
}

void FinishFatLayout(uint32_t fatType, uint32_t totalSectors, uint32_t sectorsPerCluster,
                     uint32_t bytesPerSector, FatLayoutPlan* plan) {
  const uint64_t overhead = uint64_t{plan->reservedSectors} +
                            uint64_t{kFatCopies} * plan->fatSectors + plan->rootDirSectors;
  if (fatType == kFatType32 && sectorsPerCluster != 0 && overhead < totalSectors) {
    const uint32_t remainder = static_cast<uint32_t>((totalSectors - overhead) % sectorsPerCluster);
    // In the example above, 1000000 - 32 - 2 * 975 leaves 998018 sectors, 2 more than 124752 whole
    // clusters, so the reserved area becomes 34 and the cluster count is unchanged. A remainder of
    // 7 would make 39 and stays unused at the volume's end.
    if (plan->reservedSectors + remainder <= kFat32MaxAlignedReserved) {
      plan->reservedSectors += remainder;
    }
  }
  plan->clusterCount =
      CalcClusterCount(totalSectors, plan->reservedSectors, plan->fatSectors, plan->rootDirSectors,
                       sectorsPerCluster, kFatCopies, bytesPerSector);
}

uint64_t GeometricClusterCount(uint32_t totalSectors, uint32_t sectorsPerCluster,
                               const FatLayoutPlan& plan) {
  const uint64_t overhead =
      uint64_t{plan.reservedSectors} + uint64_t{kFatCopies} * plan.fatSectors + plan.rootDirSectors;
  // Also keeps the unsigned subtraction below from wrapping.
  if (sectorsPerCluster == 0 || overhead >= totalSectors) return 0;
  return (totalSectors - overhead) / sectorsPerCluster;
}

}  // namespace zt::fat
