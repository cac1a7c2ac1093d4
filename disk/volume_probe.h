// What file system a byte range of a disk holds, found by libblkid. Works on
// mounted and unmounted volumes alike and never writes.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_spec.h"

namespace zt {

struct VolumeInfo {
  // "FAT32" (vfat with FAT32), "FAT" (vfat FAT12/16), "NTFS", "exFAT", or
  // libblkid's own name for anything else; empty when nothing is found.
  std::string fileSystemName;
  std::string label;  // as stored on the volume; empty when none
};

// Probes bytes [byteOffset, byteOffset + byteLength) of the drive. false
// when the drive cannot be opened; true with an empty name when the range
// holds no recognised file system. The drive stays open for the next probe
// of the same drive until ResetVolumeProbeCache, so listing a disk with
// many partitions opens it once.
bool ProbeVolume(const DriveSpec& drive, uint64_t byteOffset, uint64_t byteLength, VolumeInfo* out);

// Closes the drives kept open by ProbeVolume (MountPointList::Refresh does,
// so every disk-list refresh sees the drives afresh).
void ResetVolumeProbeCache();

// The name ProbeVolume reports for libblkid's TYPE and VERSION.
std::string VolumeNameFor(const std::string& type, const std::string& version);

// Space figures of the mounted volume with this letter (statvfs of its mount
// point): false when no volume holds the letter or it is not mounted.
bool QueryVolumeSpace(char driveLetter, uint64_t* totalBytes, uint64_t* freeBytes);

// Space figures of the volume at bytes [byteOffset, byteOffset + byteLength)
// of the drive, disk diskNumber of the volume list. Mounted anywhere (with a letter or without):
// statvfs of its mount point. Not mounted: read from the volume itself, read-only, when
// fileSystemName (as ProbeVolume reports it) is "FAT32", "FAT", "NTFS" or "exFAT". false when
// neither gives figures (no file system we can read, a damaged one, a drive that cannot be read);
// the caller keeps its own.
bool QueryPartitionSpace(int32_t diskNumber, const DriveSpec& drive, uint64_t byteOffset,
                         uint64_t byteLength, const std::string& fileSystemName,
                         uint64_t* totalBytes, uint64_t* freeBytes);

}  // namespace zt
