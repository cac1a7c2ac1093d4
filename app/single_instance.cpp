/*
 * Lets one process at a time hold a lock file, with the descriptor in g_lockFd as the mark of
 * ownership.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/diagnostics.h"
#include "base/xdg_paths.h"

namespace zt {

namespace {
// Kept open for the life of the process: closing it would end the lock.
int g_lockFd = -1;
}  // namespace

std::string InstanceLockPath() {
  std::string dir = ProgramRuntimeDir();
  if (dir.empty()) return dir;
  return dir + "/" + kInstanceMutexName + ".lock";
}

bool IsAlreadyRunning() {
  // A second open would conflict with the lock already held, and the process would take itself for
  // another copy.
  if (g_lockFd >= 0) return false;
  const std::string path = InstanceLockPath();
  if (path.empty()) {
    Diag("no private runtime folder for the instance lock; running anyway");
    return false;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Diag("instance lock %s cannot be opened (%d); running anyway", path.c_str(), errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may change it; a failure other than EWOULDBLOCK counts as
    // not running.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held;
  }
  g_lockFd = fd;
  return false;
}

}  // namespace zt
