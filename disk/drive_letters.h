// Drive letters as mount slots. The volume holding / is C. A volume mounted
// at LETTER_ROOT/X (X a letter other than C) holds X. Every other mounted
// volume takes the lowest letter from D that nobody holds, in the order its
// first mount appears in the mount table. An unmounted volume has '*'. C is
// the system's even when / lies on nothing the program lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zt {

struct LetterCandidate {
  bool holdsRoot = false;
  // Where the volume is mounted, in mount table order; empty when unmounted.
  std::vector<std::string> mountPoints;
  // Position of its first mount in the mount table (orders the D.. choice).
  size_t firstMountIndex = 0;
};

struct LetterChoice {
  char letter = '*';
  std::string mountPoint;  // the slot for a slot letter, else the first mount
};

std::vector<LetterChoice> AssignDriveLetters(const std::vector<LetterCandidate>& volumes,
                                             const std::string& letterRoot);

// The letter X when path is exactly letterRoot/X (X in A..Z, either case), else 0.
char SlotLetterOf(const std::string& path, const std::string& letterRoot);

// C..Y then A and B, leaving out every letter in held (upper case).
std::vector<char> FreeLettersExcept(const std::string& held);

}  // namespace zt
