// The arithmetic of a FAT volume's layout: how many sectors one FAT needs,
// how many clusters fit after the FATs, where a cluster starts, and the
// layout plan (reserved sectors, FAT size, cluster count) of a volume before
// and after the FAT area read test. Pure functions, no I/O.
#pragma once

#include <cstdint>

namespace zt::fat {

constexpr uint32_t kFatCopies = 2;

// Sectors for one FAT of a volume of total sectors; 0 when sectorsPerCluster,
// fatCopies or bytesPerSector is 0 or the entry size is (nearly) 0.
uint32_t CalcFatSectors(uint64_t total, uint32_t reserved, uint32_t rootDirSectors,
                        uint32_t sectorsPerCluster, uint32_t bytesPerSector, float entrySize,
                        uint32_t fatCopies);

// Data clusters after the reserved area, the FATs and the root directory,
// never more than the FAT can address. 0 when sectorsPerCluster is 0 or the
// areas before the data leave no room.
uint32_t CalcClusterCount(uint64_t total, uint32_t reserved, uint32_t fatSectors,
                          uint32_t rootDirSectors, uint32_t sectorsPerCluster, uint32_t fatCopies,
                          uint32_t bytesPerSector);

// Byte offset of cluster's first byte from the partition start, read from the
// parameter block of a 512-byte boot sector image. 0 for cluster < 2 or a
// FAT type other than 2, 3, 4.
uint64_t ClusterByteOffset(const uint8_t* bootSector, uint32_t cluster, uint32_t fatType);

struct FatLayoutPlan {
  uint32_t reservedSectors = 0;
  uint32_t rootDirSectors = 0;
  uint32_t fatSectors = 0;
  uint32_t clusterCount = 0;
  float entrySize = 0;
};

// Reserved sectors, root directory size, entry size and FAT size of a fresh
// volume of fatType. false for an unknown type.
bool PlanFatLayout(uint32_t fatType, uint32_t totalSectors, uint32_t sectorsPerCluster,
                   uint32_t bytesPerSector, FatLayoutPlan* plan);

// After the read test has settled the reserved sectors: on FAT32 the data
// remainder moves into the reserved area when it stays small, then the
// cluster count is computed.
void FinishFatLayout(uint32_t fatType, uint32_t totalSectors, uint32_t sectorsPerCluster,
                     uint32_t bytesPerSector, FatLayoutPlan* plan);

// Clusters the areas of plan leave for data, without any capping by the FAT
// size: what every reader of the volume will compute.
uint64_t GeometricClusterCount(uint32_t totalSectors, uint32_t sectorsPerCluster,
                               const FatLayoutPlan& plan);

}  // namespace zt::fat
