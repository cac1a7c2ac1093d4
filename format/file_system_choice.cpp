#include "format/file_system_choice.h"

#include <strings.h>

#include "base/layout/mbr_layout.h"
#include "format/fat_format_request.h"

namespace zt {

bool IsNtfsName(const char* fileSystemName) {
  return fileSystemName != nullptr && strncasecmp(fileSystemName, "NTFS", 4) == 0;
}

bool IsExfatName(const char* fileSystemName) {
  return fileSystemName != nullptr && strcasecmp(fileSystemName, "exFAT") == 0;
}

uint32_t FatTypeForName(const char* fileSystemName) {
  if (fileSystemName != nullptr) {
    if (strcasecmp(fileSystemName, "FAT16") == 0) return kFatType16;
    if (strcasecmp(fileSystemName, "FAT12") == 0) return kFatType12;
  }
  return kFatType32;
}

uint8_t PartitionTypeForName(const char* fileSystemName) {
  // exFAT shares NTFS's type byte.
  if (IsNtfsName(fileSystemName) || IsExfatName(fileSystemName)) return kTypeNtfs;
  switch (FatTypeForName(fileSystemName)) {
    case kFatType12:
      return kTypeFat12;
    case kFatType16:
      return kTypeFat16Lba;
    default:
      return kTypeFat32Lba;
  }
}

}  // namespace zt
