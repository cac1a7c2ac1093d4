// One copy of the program at a time: an exclusive lock on a lock file named
// after the program's mutex, in $XDG_RUNTIME_DIR (or /run/lock).
//
// The first caller takes the lock and keeps it until the process ends; the
// system drops it with the process, so a killed copy never blocks the next.
// A lock that cannot even be tried lets the program run.
#pragma once

#include <string>

namespace zt {

inline constexpr const char* kInstanceMutexName = "ZelvaranTessaly_Free_0326";
inline constexpr const char* kAlreadyRunningText = "Zelvaran Tessaly is running!";

// The lock file: $XDG_RUNTIME_DIR/ZelvaranTessaly_Free_0326.lock, or the same
// name in /run/lock when the setting is missing.
std::string InstanceLockPath();

// true when another process holds the lock. Otherwise this process holds it
// from now on (also on later calls) and the result is false.
bool IsAlreadyRunning();

}  // namespace zt
