// The volume label as $VOLUME_NAME holds it: UTF-16 in decomposed form
// (an accented letter becomes its base letter followed by a combining mark),
// at most 127 code units. Labels arrive as narrow text: UTF-8 when the bytes
// are valid UTF-8 (a character cut off at the end is dropped), otherwise each
// byte is taken as a Latin-1 character.
#pragma once

#include <string>

namespace zt::ntfs {

inline constexpr size_t kMaxLabelUnits = 127;

std::u16string VolumeLabelToUtf16(const char* label);

}  // namespace zt::ntfs
