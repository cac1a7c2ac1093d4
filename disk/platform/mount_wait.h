// The fixed waits of mounting (1 s between link lookups, 2 s between letter
// attempts, 1 s before a repeated creation). They are real sleeps; a test
// may replace them so it need not wait out a failure path.
#pragma once

#include <functional>

namespace zt {

// Sleeps for milliseconds (or calls the replacement).
void MountWait(int milliseconds);

// Replaces the waits for the rest of the process; an empty function restores
// real sleeping.
void SetMountWaitForTest(std::function<void(int)> wait);

}  // namespace zt
