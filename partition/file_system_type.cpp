#include "partition/file_system_type.h"

namespace zt {

const char* GetFileSystemName(int32_t code) {
  switch (code) {
    case kFsUnformatted:
      return "Unformatted";
    case kFsFat16:
      return "FAT16";
    case kFsFat32:
      return "FAT32";
    case kFsNtfs:
      return "NTFS";
    default:
      return "Other";
  }
}

}  // namespace zt
