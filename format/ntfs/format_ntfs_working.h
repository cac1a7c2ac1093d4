// Writes an empty NTFS 3.1 volume onto a partition of a disk.
#pragma once

#include <cstdint>

#include "format/format_progress.h"
#include "format/ntfs/ntfs_format_options.h"

namespace zt {

class IDiskManagerItemInterface;

class CFormatNTFS_Working {
 public:
  // startSector and sectorCount are absolute on the disk; hiddenSectors goes
  // into the boot sector. Returns 0, -1, -13, -16 or -17; never throws.
  int32_t Format(IDiskManagerItemInterface* disk, uint64_t startSector, uint64_t sectorCount,
                 uint32_t hiddenSectors, const NtfsFormatOptions& options);

  void SetProgressCallback(FormatProgress progress) { progress_ = std::move(progress); }

 private:
  FormatProgress progress_;
};

}  // namespace zt
