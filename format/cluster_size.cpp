/*
 * Turns a cluster-size name into bytes and works out the default for a partition. A name is looked
 * up in a fixed table, and only the "Default" entry leads on to the calculation. That starts from
 * 8 sectors and lets FAT32, exFAT and NTFS replace the value.
 */
#include "format/cluster_size.h"

#include <strings.h>

#include "format/exfat/exfat_volume_layout.h"
#include "partition/file_system_type.h"

namespace zt {
namespace {

constexpr ClusterSizeName kClusterSizeNames[] = {
    {"Default", 0}, {"512Bytes", 512}, {"1K", 1024},   {"2K", 2048},   {"4K", 4096},
    {"8K", 8192},   {"16K", 16384},    {"32K", 32768}, {"64K", 65536}, {"", 0},
};

// FAT32 defaults: sectors per cluster for partitions of [lower, upper)
// sectors. Below the first row and from the last bound up, the generic
// default applies.
struct Fat32DefaultRow {
  uint64_t sectorsPerCluster;
  uint64_t lower;
  uint64_t upper;
};

// Each row starts where the one before ends, so at most one matches. With 512-byte sectors,
// 1000000 sectors fall in the fourth row: 8 * 512 = 4096 bytes.
constexpr Fat32DefaultRow kFat32Defaults[] = {
    {1, 68544, 133056},        {2, 133056, 264096},          {4, 264096, 526176},
    {8, 526176, 16777152},     {16, 16777152, 33554304},     {32, 33554304, 67108608},
    {64, 67108608, 268435440}, {128, 268435440, 4294967167},
};

// Clusters above this many bytes fall back to 64 sectors.
constexpr uint64_t kMaxFat32DefaultBytes = 0x40000;

}  // namespace

const ClusterSizeName* ClusterSizeNames(int32_t* count) {
  if (count != nullptr) {
    *count = static_cast<int32_t>(sizeof(kClusterSizeNames) / sizeof(kClusterSizeNames[0]));
  }
  return kClusterSizeNames;
}

uint32_t ClusterSizeFromName(const char* name, int32_t fileSystemType, int32_t bytesPerSector,
                             uint64_t partitionSectors) {
  // A null name acts like "", which matches the last entry and gives 0, not the 4096 of an unknown
  // name.
  if (name == nullptr) name = "";
  for (const auto& entry : kClusterSizeNames) {
    if (strcasecmp(name, entry.name) != 0) continue;
    if (strcasecmp(entry.name, "Default") == 0) {
      return DefaultClusterSize(fileSystemType, bytesPerSector, partitionSectors);
    }
    return entry.bytes;
  }
  return 4096;
}

uint32_t DefaultClusterSize(int32_t fileSystemType, int32_t bytesPerSector,
                            uint64_t partitionSectors) {
  // A negative sector size is nonsense; treat it as 0 rather than letting it
  // wrap into a huge unsigned value.
  const uint64_t bps = bytesPerSector > 0 ? static_cast<uint64_t>(bytesPerSector) : 0;
  uint64_t result = 8 * bps;
  if (fileSystemType == kFsFat32) {
    for (const auto& row : kFat32Defaults) {
      if (row.lower <= partitionSectors && partitionSectors < row.upper) {
        result = row.sectorsPerCluster * bps;
        break;
      }
    }
    // With 4096-byte sectors the last row gives 128 * 4096 = 524288 bytes, above the limit, so 64
    // * 4096 = 262144 is used.
    if (result > kMaxFat32DefaultBytes) result = 64 * bps;
  } else if (fileSystemType == kFsExfat) {
    result = bps != 0
                 ? exfat::DefaultClusterBytes(partitionSectors * bps, static_cast<uint32_t>(bps))
                 : 0;
  } else if (fileSystemType == kFsNtfs) {
    // The bounds are sector counts. With 512-byte sectors unit is 1, so 1000000000 sectors lie
    // between t2 (536870912) and t3 (1073741824) and give 2 * 512 = 1024 bytes. Below 512 bytes
    // per sector unit is 0, no range matches and 8 sectors remain.
    const uint64_t unit = bps / 512;
    const uint64_t t1 = unit * 7 * (uint64_t{1} << 20);
    const uint64_t t2 = unit * (uint64_t{1} << 29);
    const uint64_t t3 = unit * (uint64_t{1} << 30);
    const uint64_t t4 = unit * (uint64_t{1} << 31);
    if (partitionSectors > t1 && partitionSectors <= t2) {
      result = bps;
    } else if (partitionSectors > t2 && partitionSectors <= t3) {
      result = 2 * bps;
    } else if (partitionSectors > t3 && partitionSectors <= t4) {
      result = 4 * bps;
    } else {
      // Reached both at or below t1 and above t4.
      result = 8 * bps;
    }
  }
  return static_cast<uint32_t>(result);
}

}  // namespace zt
