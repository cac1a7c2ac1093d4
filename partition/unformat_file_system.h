// The file system item of a partition of a recognised type whose volume holds no file system this
// program knows. It only names its type; the boot sector is never judged invalid.
#pragma once

#include "partition/file_system_item_base.h"
#include "partition/file_system_type.h"

namespace zt {

class CUnformatFileSystem : public CFileSystemItemBase {
 public:
  using CFileSystemItemBase::CFileSystemItemBase;
  int32_t GetFileSystemType() const override { return kFsUnformatted; }
};

}  // namespace zt
