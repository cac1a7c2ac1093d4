// The $AttrDef file: one 160-byte row per attribute type the volume knows
// (name, type code, flags, size limits), closed by an all-zero row.
#pragma once

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

// The whole file (kAttrDefSize bytes).
Bytes AttrDefFile();

}  // namespace zt::ntfs
