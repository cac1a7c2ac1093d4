// One copy of the program at a time: an exclusive lock on a lock file named
// after the program's mutex, in the program's runtime folder, which only
// this user can write (so another local user cannot hold the lock first and
// keep an elevated copy from starting).
//
// The first caller takes the lock and keeps it until the process ends; the
// system drops it with the process, so a killed copy never blocks the next.
// A lock that cannot even be tried lets the program run.
#pragma once

#include <string>

namespace zt {

inline constexpr const char* kInstanceMutexName = "ZelvaranTessaly_Free_0326";
inline constexpr const char* kAlreadyRunningText = "Zelvaran Tessaly is running!";

// The lock file: ProgramRuntimeDir()/ZelvaranTessaly_Free_0326.lock; empty
// when there is no runtime folder only this user can write.
std::string InstanceLockPath();

// true when another process holds the lock. Otherwise this process holds it
// from now on (also on later calls) and the result is false.
bool IsAlreadyRunning();

}  // namespace zt
