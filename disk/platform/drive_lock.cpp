#include "disk/platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zt {
namespace {

constexpr std::chrono::milliseconds kLookAgain{2};

using FileId = std::pair<dev_t, ino_t>;

// The drives whose exclusive lock this process holds, one entry per held
// descriptor. A reader of this process must not wait for such a lock: it
// would wait for itself.
struct HeldLocks {
  std::mutex mutex;
  std::vector<std::pair<int, FileId>> held;
};

HeldLocks& Held() {
  static HeldLocks locks;
  return locks;
}

bool IdOf(int fd, FileId* id) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

bool LockWithin(int fd, int operation, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  while (true) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLookAgain);
  }
}

// Opens a drive for its lock (read-only; the lock needs no more) and takes
// it with operation. 0 with *fd, or the errno (EWOULDBLOCK: another holds
// it).
int OpenAndLock(const std::string& path, int operation, std::chrono::milliseconds wait, int* fd) {
  struct stat st {};
  // Only drives are locked; a FIFO would block the open itself.
  if (stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return ENOTBLK;
  const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened < 0) return errno;
  if (!LockWithin(opened, operation, wait)) {
    ::close(opened);
    return EWOULDBLOCK;
  }
  *fd = opened;
  return 0;
}

}  // namespace

bool LockExclusiveWithin(int fd, std::chrono::milliseconds wait) {
  return LockWithin(fd, LOCK_EX, wait);
}

void NoteDriveLockHeld(int fd) {
  FileId id;
  if (!IdOf(fd, &id)) return;
  std::lock_guard<std::mutex> guard(Held().mutex);
  Held().held.emplace_back(fd, id);
}

void CloseLockedDrive(int fd) {
  if (fd < 0) return;
  {
    std::lock_guard<std::mutex> guard(Held().mutex);
    auto& held = Held().held;
    held.erase(std::remove_if(held.begin(), held.end(),
                              [fd](const std::pair<int, FileId>& h) { return h.first == fd; }),
               held.end());
  }
  ::close(fd);
}

bool HoldsDriveLock(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  const FileId id{st.st_dev, st.st_ino};
  std::lock_guard<std::mutex> guard(Held().mutex);
  for (const auto& h : Held().held) {
    if (h.second == id) return true;
  }
  return false;
}

DriveLock::DriveLock(DriveLock&& other) noexcept { *this = std::move(other); }

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_fd = other.m_fd;
  m_exclusive = other.m_exclusive;
  m_path = std::move(other.m_path);
  other.m_fd = -1;
  return *this;
}

void DriveLock::Release() {
  if (m_fd >= 0) {
    if (m_exclusive) {
      CloseLockedDrive(m_fd);
    } else {
      ::close(m_fd);
    }
  }
  m_fd = -1;
}

DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait, int* error) {
  DriveLock lock;
  lock.m_path = path;
  int fd = -1;
  const int err = OpenAndLock(path, LOCK_EX, wait, &fd);
  if (err == 0) {
    lock.m_fd = fd;
    lock.m_exclusive = true;
    NoteDriveLockHeld(fd);
  }
  if (error != nullptr) *error = err;
  return lock;
}

DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait, int* error) {
  DriveLock lock;
  lock.m_path = path;
  int fd = -1;
  const int err = OpenAndLock(path, LOCK_SH, wait, &fd);
  if (err == 0) lock.m_fd = fd;
  if (error != nullptr) *error = err;
  return lock;
}

}  // namespace zt
