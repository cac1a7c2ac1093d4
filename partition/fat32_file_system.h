// The file system item of a FAT32 volume.
// It only names its type; the boot sector is never judged invalid.
#pragma once

#include "partition/file_system_item_base.h"
#include "partition/file_system_type.h"

namespace zt {

class CFat32FileSystem : public CFileSystemItemBase {
 public:
  using CFileSystemItemBase::CFileSystemItemBase;
  int32_t GetFileSystemType() const override { return kFsFat32; }
};

}  // namespace zt
