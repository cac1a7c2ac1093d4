#include "disk/platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "disk/platform/drive_node.h"
#include "disk/platform/medium_paths.h"

namespace zt {
namespace {

constexpr std::chrono::milliseconds kLookAgain{2};

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

// The open node is still the medium path it was found as (a loop device
// may have been detached and bound to something else since).
bool StillThePath(int fd, const MediumPath& p) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (p.isBlockDevice) return S_ISBLK(st.st_mode) && st.st_rdev == p.device;
  return S_ISREG(st.st_mode);
}

using FileId = std::pair<dev_t, ino_t>;

// The files whose exclusive lock this process holds, one entry per held
// descriptor.
struct HeldLocks {
  std::mutex mutex;
  std::vector<std::pair<int, FileId>> held;
};

HeldLocks& Held() {
  static HeldLocks locks;
  return locks;
}

void NoteHeld(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  std::lock_guard<std::mutex> guard(Held().mutex);
  Held().held.emplace_back(fd, FileId{st.st_dev, st.st_ino});
}

void ForgetHeld(int fd) {
  std::lock_guard<std::mutex> guard(Held().mutex);
  auto& held = Held().held;
  held.erase(std::remove_if(held.begin(), held.end(),
                            [fd](const std::pair<int, FileId>& h) { return h.first == fd; }),
             held.end());
}

bool LockWithin(int fd, int operation, std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  while (true) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLookAgain);
  }
}

// 0 when path is an image file or a block device (*st filled), ENOTBLK for
// anything else, or the errno of stat. Only drives are locked: a FIFO would
// block the open itself.
int StatDrive(const std::string& path, struct stat* st) {
  if (stat(path.c_str(), st) != 0) return errno;
  return S_ISREG(st->st_mode) || S_ISBLK(st->st_mode) ? 0 : ENOTBLK;
}

}  // namespace

bool LockExclusiveWithin(int fd, std::chrono::milliseconds wait) {
  return LockWithin(fd, LOCK_EX, wait);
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
  m_held = std::move(other.m_held);
  m_driveFd = other.m_driveFd;
  m_driveIsBlockDevice = other.m_driveIsBlockDevice;
  m_exclusive = other.m_exclusive;
  m_path = std::move(other.m_path);
  other.m_held.clear();
  other.m_driveFd = -1;
  return *this;
}

void DriveLock::Release() {
  // What this holder wrote through one path must not stay hidden behind a
  // stale cache of another; the caches go before the lock does. A shared
  // holder only read.
  for (const Held& h : m_held) {
    if (m_exclusive && h.isBlockDevice) DropBlockCache(h.fd);
  }
  for (const Held& h : m_held) {
    if (m_exclusive) ForgetHeld(h.fd);
    ::close(h.fd);
  }
  m_held.clear();
  m_driveFd = -1;
  m_exclusive = false;
}

DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait, int* error,
                    std::string* heldThrough) {
  DriveLock lock;
  lock.m_path = path;
  if (heldThrough != nullptr) heldThrough->clear();
  struct stat st {};
  int err = StatDrive(path, &st);
  const Clock::time_point deadline = Clock::now() + wait;
  std::vector<DriveLock::Held> held;
  int driveFd = -1;
  if (err == 0) {
    for (const MediumPath& p : FindMediumPaths(path)) {
      if (p.node.empty()) continue;
      const int fd = ::open(p.node.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd < 0 || (!p.isDrive && !StillThePath(fd, p))) {
        if (p.isDrive) {
          err = errno;
          break;
        }
        // Another path of the medium that went away or cannot be opened
        // here: any copy that writes through it locks this drive's medium
        // root as well, which is where the two meet.
        Diag("%s: %s is not locked with it: %s", path.c_str(), p.node.c_str(),
             fd < 0 ? std::strerror(errno) : "no longer the same device");
        if (fd >= 0) ::close(fd);
        continue;
      }
      held.push_back({fd, p.isBlockDevice});
      if (!LockExclusiveWithin(fd, Remaining(deadline))) {
        err = EWOULDBLOCK;
        if (heldThrough != nullptr && !p.isDrive) *heldThrough = p.node;
        break;
      }
      if (p.isDrive) {
        driveFd = fd;
        lock.m_driveIsBlockDevice = p.isBlockDevice;
      }
    }
  }
  if (err != 0 || driveFd < 0) {
    for (const DriveLock::Held& h : held) ::close(h.fd);
    if (err == 0) err = ENOENT;
  } else {
    for (const DriveLock::Held& h : held) {
      if (h.isBlockDevice) DropBlockCache(h.fd);
    }
    for (const DriveLock::Held& h : held) NoteHeld(h.fd);
    lock.m_held = std::move(held);
    lock.m_driveFd = driveFd;
    lock.m_exclusive = true;
  }
  if (error != nullptr) *error = err;
  return lock;
}

DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait, int* error) {
  DriveLock lock;
  lock.m_path = path;
  struct stat st {};
  int err = StatDrive(path, &st);
  if (err == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      err = errno;
    } else if (!LockWithin(fd, LOCK_SH, wait)) {
      ::close(fd);
      err = EWOULDBLOCK;
    } else {
      lock.m_held.push_back({fd, S_ISBLK(st.st_mode)});
      lock.m_driveFd = fd;
      lock.m_driveIsBlockDevice = S_ISBLK(st.st_mode);
    }
  }
  if (error != nullptr) *error = err;
  return lock;
}

}  // namespace zt
