/*
 * Converts disk numbers between the internal count and the shown one.
 */
#include "disk/shown_disk_number.h"

#include <limits>

namespace zt {

int32_t ShownDiskNumber(int32_t diskNumber) { return diskNumber + 1; }

bool DiskNumberFromShown(uint32_t shown, int32_t* diskNumber) {
  // Zero is rejected before the unsigned subtraction could wrap; 2147483648 is the largest number
  // accepted.
  if (shown < kFirstShownDiskNumber ||
      shown - kFirstShownDiskNumber > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    return false;
  *diskNumber = static_cast<int32_t>(shown - kFirstShownDiskNumber);
  return true;
}

}  // namespace zt
