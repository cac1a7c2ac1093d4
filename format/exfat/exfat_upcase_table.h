// The up-case table of a new exFAT volume: the recommended table in its
// compressed form (5,836 bytes, checksum E619D30Dh). The table maps every
// UTF-16 code unit to its upper-case form; long stretches that map to
// themselves are stored as FFFFh followed by their length. It is built from
// a table of runs of code units that do not map to themselves and the four
// stretches the compressed form leaves out.
#pragma once

#include <cstdint>
#include <vector>

namespace zt::exfat {

// The upper-case form of c in the recommended table.
uint16_t UpCase(uint16_t c);

// The compressed table as stored on disk (kUpCaseTableBytes bytes).
std::vector<uint8_t> CompressedUpCaseTable();

}  // namespace zt::exfat
