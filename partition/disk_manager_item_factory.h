// Makes the disk manager item of a listed drive: a CMBRDiskManagerItem with
// its partition manager for the MBR and removable-media types, nothing for
// any other type.
#pragma once

#include <cstdint>

#include "disk/drive_spec.h"

namespace zt {

class IDiskEntryInterface;
class IDiskManagerItemInterface;

class DiskManagerItemFactory {
 public:
  static DiskManagerItemFactory& Instance();
  // Takes ownership of entry. For disk type 0 or 2 a new item (owned by the
  // caller) on drive whose CreatePartitionManager already ran; otherwise
  // null, and the entry is destroyed. wholeDiskVolume: see
  // CMBRDiskManagerItem.
  IDiskManagerItemInterface* Create(IDiskEntryInterface* entry, const DriveSpec& drive,
                                    int32_t diskType, bool wholeDiskVolume = false);
};

}  // namespace zt
