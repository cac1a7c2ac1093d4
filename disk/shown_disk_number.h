// The number a user sees for a disk. Inside the program disk numbers count
// from 0 (the N-th drive of the disk source); everything a user reads or
// types counts from 1: the window's "Disk 1" row, list's "Disk 1", the D of
// a D:I reference, the JSON "number" and every message that names a disk.
// The conversion is made here and nowhere else.
#pragma once

#include <cstdint>

namespace zt {

// The first disk number a user sees or types.
inline constexpr uint32_t kFirstShownDiskNumber = 1;

// The number shown for disk number diskNumber.
int32_t ShownDiskNumber(int32_t diskNumber);

// The disk number of a number a user typed; false for one no disk can have
// (0, or past the last disk number).
bool DiskNumberFromShown(uint32_t shown, int32_t* diskNumber);

}  // namespace zt
