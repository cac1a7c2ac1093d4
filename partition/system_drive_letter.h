// Whether a drive letter is the system drive. Letters are mount slots, and
// the volume holding the running system (/) is always C:, so the answer
// depends on the letter alone.
#pragma once

#include <cstdint>

namespace zt {

// 1 for 'C' or 'c', else 0 ('*' and 0 included).
int32_t IsSystemDriveLetter(char letter);

}  // namespace zt
