// File system type codes used throughout the program, and their names.
#pragma once

#include <cstdint>

namespace zt {

enum FileSystemType : int32_t {
  kFsUnformatted = 1,
  kFsFat16 = 3,
  kFsFat32 = 4,
  kFsNtfs = 5,
  kFsOther = 9,
};

// "Unformatted", "FAT16", "FAT32", "NTFS"; "Other" for any other code.
const char* GetFileSystemName(int32_t code);

}  // namespace zt
