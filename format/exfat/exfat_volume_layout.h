// Where everything of a new exFAT volume lies, computed from the sector size,
// the cluster size and the volume's place and length, before anything is
// written. The FAT and the cluster heap start on boundaries of the medium
// (1 MiB on volumes of 32 MiB and more, else one cluster), counted from the
// medium's first sector, so flash media see aligned clusters even in a
// partition that starts on a track. The cluster heap begins with the
// allocation bitmap, then the up-case table, then the root directory's one
// cluster.
#pragma once

#include <cstdint>

namespace zt::exfat {

// The default cluster size in bytes for a volume of volumeBytes: 4 KiB up to
// 256 MiB, 32 KiB up to 32 GiB, 128 KiB above (never less than a sector).
uint32_t DefaultClusterBytes(uint64_t volumeBytes, uint32_t bytesPerSector);

struct VolumeLayoutInput {
  uint32_t bytesPerSector = 512;
  uint32_t sectorsPerCluster = 0;  // 0: DefaultClusterBytes
  uint64_t startSector = 0;        // the volume's first sector on the medium
  uint64_t volumeSectors = 0;
};

struct VolumeLayout {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSectorShift = 0;
  uint32_t sectorsPerClusterShift = 0;
  uint64_t volumeSectors = 0;
  uint32_t fatOffset = 0;  // sectors from the volume start
  uint32_t fatLength = 0;  // sectors
  uint32_t clusterHeapOffset = 0;
  uint32_t clusterCount = 0;
  // The system clusters, in the order they follow each other from cluster 2.
  uint32_t bitmapCluster = 0;
  uint32_t bitmapClusters = 0;
  uint64_t bitmapBytes = 0;
  uint32_t upCaseCluster = 0;
  uint32_t upCaseClusters = 0;
  uint32_t rootCluster = 0;
  uint32_t usedClusters = 0;  // bitmap, up-case table and root directory
  uint8_t percentInUse = 0;

  uint64_t ClusterBytes() const { return uint64_t{sectorsPerCluster} * bytesPerSector; }
  // The sector of a cluster, from the volume start.
  uint64_t ClusterSector(uint32_t cluster) const {
    return clusterHeapOffset + uint64_t{cluster - 2} * sectorsPerCluster;
  }
  // The first sector after the system clusters.
  uint64_t SystemEndSector() const { return ClusterSector(2 + usedClusters); }
};

// Result codes of ComputeVolumeLayout.
enum class LayoutResult {
  kOk,
  kBadSectorSize,   // not a power of two from 512 to 4096
  kBadClusterSize,  // not a power of two, or above 32 MiB
  kTooSmall,        // less than 1 MiB, or no room for the system clusters
  kTooLarge,        // the cluster heap would start beyond 2^32 - 1 sectors
};

LayoutResult ComputeVolumeLayout(const VolumeLayoutInput& in, VolumeLayout* out);

}  // namespace zt::exfat
