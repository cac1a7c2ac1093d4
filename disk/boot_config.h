// The boot configuration of older loaders: an INI file whose entries name the
// system partition by an ARC path (multi(0)disk(0)rdisk(0)partition(1)), and
// the renumbering of those ordinals after a partition was created in front
// of the volumes they point at.
//
// Linux has no such file; IsVistaOrLater answers 1 so the apply step never
// rewrites one, but parsing and renumbering work on the INI file named by
// the DISKFORMATTER_BOOT_INI setting (none when unset). Only entries that
// begin with an ARC path are ever changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/drive_spec.h"
#include "disk/mounted_volume_record.h"

namespace zt {

// 1: the boot configuration is never rewritten on this platform.
int32_t IsVistaOrLater();

struct ArcPath {
  bool found = false;
  int32_t diskNumber = 0;
  int32_t partitionNumber = 0;
  size_t partitionDigit = 0;  // index of the partition digit in the text
};

// Finds "multi(c)disk(0)rdisk(d)partition(p" at the start of text, or
// "scsi(c)disk(d)rdisk(0)partition(p" anywhere in it; every number one digit.
ArcPath ParseArcPath(const std::string& text);

// The new ordinal (at least 1) of the p-th volume of disk d: its place among
// the volumes of disk d in before (ordered by start offset; a later record at
// an equal offset replaces the earlier one) gives the volume, its place now
// is 1 + the number of volumes of the same disk in now that start in front
// of it. 1 when disk d had fewer than p volumes.
int32_t RenumberArcPartition(int32_t diskNumber, int32_t partitionNumber,
                             const std::vector<MountedVolumeRecord>& before,
                             const std::vector<MountedVolumeRecord>& now);
// The same with MountPointList as before (not refreshed) and a fresh scan of
// the volumes of drives (the drives MountPointList was built from) as now.
int32_t RenumberArcPartition(int32_t diskNumber, int32_t partitionNumber,
                             const std::vector<DriveSpec>& drives);

// DISKFORMATTER_BOOT_INI, or empty when there is no boot configuration file.
std::string BootIniPath();

using ArcRenumber = std::function<int32_t(int32_t diskNumber, int32_t partitionNumber)>;

// Renumbers "default" of [boot loader] and every ARC key of
// [operating systems] in the file at path. A renumbered key is written with
// the old value and the line of the old key is removed. Returns 0 (also for a
// missing file) or the errno of the first failed write; entries before it
// stay written.
int32_t UpdateBootIni(const std::string& path, const ArcRenumber& renumber);
// UpdateBootIni of BootIniPath() with RenumberArcPartition over drives; 0
// without a file.
int32_t UpdateBootIni(const std::vector<DriveSpec>& drives);

}  // namespace zt
