// The file system item of an NTFS volume. Unlike the other four it judges its
// boot sector image: the image is valid only when its BPB describes an NTFS
// volume that fits itself (OEM id, sector size, cluster size, MFT and mirror
// inside the volume, 55 AA, file records of 1024 bytes on 512-byte sectors).
#pragma once

#include <cstdint>

#include "partition/file_system_item_base.h"
#include "partition/file_system_type.h"

namespace zt {

class CNtfsFileSystem : public CFileSystemItemBase {
 public:
  using CFileSystemItemBase::CFileSystemItemBase;
  int32_t GetFileSystemType() const override { return kFsNtfs; }
  bool IsBootSectorInvalid() const override;

  // The test on any 512-byte (or larger) image, for a disk of bytesPerSector.
  static bool IsNtfsBootSectorInvalid(const uint8_t* image, int32_t bytesPerSector);
};

}  // namespace zt
