#include "disk/platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zt {
namespace {

constexpr std::chrono::milliseconds kLookAgain{2};

}  // namespace

bool LockExclusiveWithin(int fd, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  while (true) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLookAgain);
  }
}

DriveLock::DriveLock(DriveLock&& other) noexcept { *this = std::move(other); }

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_fd = other.m_fd;
  m_path = std::move(other.m_path);
  other.m_fd = -1;
  return *this;
}

void DriveLock::Release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait, int* error) {
  DriveLock lock;
  lock.m_path = path;
  int err = 0;
  struct stat st {};
  // Only drives are locked; a FIFO would block the open itself.
  if (stat(path.c_str(), &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    err = ENOTBLK;
  } else {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      err = errno;
    } else if (!LockExclusiveWithin(fd, wait)) {
      err = EWOULDBLOCK;
      ::close(fd);
    } else {
      lock.m_fd = fd;
    }
  }
  if (error != nullptr) *error = err;
  return lock;
}

}  // namespace zt
