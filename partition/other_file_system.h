// The file system item of a partition of a type this program does not handle (Linux, swap,
// unknown). It only names its type; the boot sector is never judged invalid.
#pragma once

#include "partition/file_system_item_base.h"
#include "partition/file_system_type.h"

namespace zt {

class COtherFileSystem : public CFileSystemItemBase {
 public:
  using CFileSystemItemBase::CFileSystemItemBase;
  int32_t GetFileSystemType() const override { return kFsOther; }
};

}  // namespace zt
