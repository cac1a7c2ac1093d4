#include "partition/system_drive_letter.h"

namespace zt {

namespace {

// The system directory lives on the volume that holds /, which the mount
// point list always names C:.
constexpr char kSystemDirectoryDrive = 'C';

}  // namespace

int32_t IsSystemDriveLetter(char letter) {
  const char upper =
      (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  return upper == kSystemDirectoryDrive ? 1 : 0;
}

}  // namespace zt
