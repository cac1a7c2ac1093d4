// What libblkid finds on a whole drive: a partition table, a file system (or
// RAID/LVM member signature) starting at the drive's first sector, both, or
// nothing at all. Only "nothing at all" makes a drive blank; a file system
// without a partition table means sector 0 is a volume boot sector whose
// code must never be read as table entries. Probing only reads.
//
// The superblock chain is looked at only when no partition table is found:
// with a table, whatever signature lies at sector 0 changes neither
// IsBlank nor HasVolumeAtSectorZero, and probing every file system type
// over a whole drive is by far the dearest part of listing it.
#pragma once

#include <string>

namespace zt {

struct DiskContent {
  bool probeFailed = false;  // libblkid could not look; treat as "something there"
  // Superblock chain: file systems and RAID/LVM/crypto member signatures.
  // "ambivalent" when several different signatures were found. Left empty
  // (not probed) when tableType is set.
  std::string volumeType;
  std::string volumeUsage;  // libblkid USAGE: "filesystem", "raid", "crypto", "other"
  std::string tableType;    // partition table chain: "dos", "gpt", ...

  bool IsBlank() const { return !probeFailed && volumeType.empty() && tableType.empty(); }
  // A volume that starts at sector 0 and no partition table around it.
  bool HasVolumeAtSectorZero() const { return !volumeType.empty() && tableType.empty(); }
};

// Probes the drive open on fd (image or block device) from byte 0 to its
// end: the partition table chain, then, when it finds no table, the
// superblock chain.
DiskContent ProbeDiskContent(int fd);

}  // namespace zt
