// The volume label of an exFAT volume: at most 11 UTF-16 code units, none of
// them a control character (0000h to 001Fh) or one of " * / : < > ? \ |,
// the characters no exFAT name may hold. A label arrives as UTF-8 (bytes
// that are not UTF-8 are taken as Latin-1, one character each).
#pragma once

#include <string>

namespace zt::exfat {

// Why label cannot name an exFAT volume, as the end of a sentence about the
// label ("cannot hold '?'", "holds at most 11 characters (UTF-16 units);
// this one has 12"); empty when it can.
std::string VolumeLabelProblem(const char* label);

// The label in UTF-16 code units; false (out untouched) when it cannot be
// one (VolumeLabelProblem says why).
bool VolumeLabelToUtf16(const char* label, std::u16string* out);

}  // namespace zt::exfat
