// The file system item of an exFAT volume. It only names its type; the boot
// sector is never judged invalid (the volume reader checks the boot region
// by its checksum when it reads the space figures).
#pragma once

#include "partition/file_system_item_base.h"
#include "partition/file_system_type.h"

namespace zt {

class CExfatFileSystem : public CFileSystemItemBase {
 public:
  using CFileSystemItemBase::CFileSystemItemBase;
  int32_t GetFileSystemType() const override { return kFsExfat; }
};

}  // namespace zt
