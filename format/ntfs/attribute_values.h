// The values of the small resident attributes of the system records:
// $STANDARD_INFORMATION (short and long forms), $FILE_NAME (also the key of
// directory index entries) and $VOLUME_INFORMATION. Built from typed fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

struct StandardInformationFields {
  uint64_t time = 0;  // creation, modification, MFT change and access
  uint32_t fileAttributes = 0;
  bool longForm = false;  // 72 bytes with owner and security id, else 48
  uint32_t securityId = 0;
};
Bytes StandardInformationValue(const StandardInformationFields& f);

struct FileNameFields {
  uint64_t parent = 0;  // file reference
  uint64_t time = 0;
  uint64_t allocatedSize = 0;
  uint64_t realSize = 0;
  uint32_t fileAttributes = 0;
  std::u16string_view name;
};
Bytes FileNameValue(const FileNameFields& f);

// NTFS version major.minor, flags 0.
Bytes VolumeInformationValue(uint8_t major, uint8_t minor);

}  // namespace zt::ntfs
