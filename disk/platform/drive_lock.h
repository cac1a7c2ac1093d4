// The whole-drive lock every write of this program is made under.
//
// It is an exclusive BSD lock (flock) on the drive itself: the whole-disk
// node of a block device or the image file. udev and desktop automounters
// keep away from a disk locked so, and so does every other copy of this
// program, whoever started it and from whatever runtime folder. A drive is
// one path of its medium (medium_paths.h): the lock is taken on every path
// of the medium, in the medium's one order, so two commands that reach one
// image through the file and through a loop device exclude each other, and
// neither can hold one path while waiting for the other's. Once held, the
// block caches of the medium's devices are dropped, so what is read next is
// what another path wrote; they are dropped again when the lock ends. The
// lock ends when its descriptors are closed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zt {

// How long a command waits for a drive that another program has locked.
inline constexpr std::chrono::milliseconds kDriveLockWait{500};

// Takes an exclusive flock on fd, trying again every few milliseconds while
// another open file holds the drive, for at most wait. true once it holds.
bool LockExclusiveWithin(int fd, std::chrono::milliseconds wait);

// Whether this process holds the exclusive lock of the drive at path (the
// same file, by device and inode, whatever path of the medium named it
// when locked). A reader of this process must not wait for such a lock: it
// would wait for itself.
bool HoldsDriveLock(const std::string& path);

// A held lock on one drive's medium. Move-only; the default value holds
// nothing.
class DriveLock {
 public:
  DriveLock() = default;
  ~DriveLock() { Release(); }
  DriveLock(DriveLock&& other) noexcept;
  DriveLock& operator=(DriveLock&& other) noexcept;
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

  bool IsHeld() const { return m_driveFd >= 0; }
  const std::string& Path() const { return m_path; }
  // The drive's own descriptor (read-only), -1 when not held; owned here.
  int Fd() const { return m_driveFd; }
  bool IsBlockDevice() const { return m_driveIsBlockDevice; }
  // Ends the lock: drops the block caches of the medium's devices and
  // closes every descriptor.
  void Release();

 private:
  friend DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait, int* error,
                             std::string* heldThrough);
  friend DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait,
                                   int* error);
  struct Held {
    int fd = -1;
    bool isBlockDevice = false;
  };
  std::vector<Held> m_held;
  int m_driveFd = -1;
  bool m_driveIsBlockDevice = false;
  bool m_exclusive = false;
  std::string m_path;
};

// Opens path (read-only; the lock needs no more) and every other path of its
// medium that can be opened, and takes the lock on each, all within wait. A
// lock that is not held on failure, with *error (when given) set to the
// errno of the drive's open (ENOTBLK for what is neither an image file nor
// a block device) or EWOULDBLOCK when another holds a lock; *heldThrough
// (when given) is then the path whose lock was not granted when that is not
// path itself, else empty.
DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait = kDriveLockWait,
                    int* error = nullptr, std::string* heldThrough = nullptr);

// The drive's lock taken shared, as a reader that must not see a table half
// written takes it: granted while no writer holds the drive (a writer locks
// every path of the medium, this one included), and held off no other
// reader. Only the drive itself is opened; as LockDrive otherwise.
DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait = kDriveLockWait,
                          int* error = nullptr);

}  // namespace zt
