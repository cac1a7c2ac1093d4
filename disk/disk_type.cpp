#include "disk/disk_type.h"

namespace zt {

const char* GetDiskTypeName(int32_t code) {
  switch (code) {
    case kDiskTypeMbr:
      return "MBR";
    case kDiskTypeGpt:
      return "GPT";
    case kDiskTypeRemovableMedia:
      return "RemovableMedia";
    default:
      // The misspelling is the program's own display text.
      return "Unknow";
  }
}

}  // namespace zt
