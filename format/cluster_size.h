// The cluster-size choice: the names the partition dialog offers and the
// default cluster size for a partition of a given file system and size.
// Both tables are constant; every size is in bytes and every partition size
// in sectors of the drive's own sector size.
#pragma once

#include <cstdint>

namespace zt {

struct ClusterSizeName {
  const char* name;  // at most 15 characters; the last entry is ""
  uint32_t bytes;    // 0 for "Default" (computed) and for ""
};

// The ten names in search order: "Default", "512Bytes", "1K" ... "64K", "".
const ClusterSizeName* ClusterSizeNames(int32_t* count);

// The size in bytes for a name chosen in the dialog, compared without regard
// to case: "Default" gives DefaultClusterSize, "" gives 0, a name that is in
// no entry gives 4096.
uint32_t ClusterSizeFromName(const char* name, int32_t fileSystemType, int32_t bytesPerSector,
                             uint64_t partitionSectors);

// The default cluster size in bytes for fileSystemType (kFsFat32, kFsNtfs,
// kFsExfat (4 KiB up to 256 MiB, 32 KiB up to 32 GiB, 128 KiB above), or
// any other code for the generic 8 sectors).
uint32_t DefaultClusterSize(int32_t fileSystemType, int32_t bytesPerSector,
                            uint64_t partitionSectors);

}  // namespace zt
