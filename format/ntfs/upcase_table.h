// The $UpCase file: for every UTF-16 code unit its upper-case form. Built
// from a table of runs of code units that differ from themselves (lower-case
// letters of Latin, Greek, Cyrillic, Armenian, the fullwidth forms ...);
// every code unit outside the runs maps to itself.
#pragma once

#include <cstdint>

#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {

// The upper-case form of c.
uint16_t UpCase(uint16_t c);

// The 65,536 entries as stored on disk (kUpCaseSize bytes).
Bytes UpCaseFile();

}  // namespace zt::ntfs
