// The whole-drive lock every write of this program is made under.
//
// It is an exclusive BSD lock (flock) on the drive itself: the whole-disk
// node of a block device or the image file. udev and desktop automounters
// keep away from a disk locked so, and so does every other copy of this
// program, whoever started it and from whatever runtime folder. The lock
// ends when its descriptor is closed.
#pragma once

#include <chrono>
#include <string>

namespace zt {

// How long a command waits for a drive that another program has locked.
inline constexpr std::chrono::milliseconds kDriveLockWait{500};

// Takes an exclusive flock on fd, trying again every few milliseconds while
// another open file holds the drive, for at most wait. true once it holds.
bool LockExclusiveWithin(int fd, std::chrono::milliseconds wait);

// Records that fd holds its drive's exclusive lock for longer than one
// write (see HoldsDriveLock), until CloseLockedDrive(fd) closes it.
void NoteDriveLockHeld(int fd);
void CloseLockedDrive(int fd);

// Whether this process holds the exclusive lock of the drive at path (the
// same file, by device and inode, whatever path named it when locked).
bool HoldsDriveLock(const std::string& path);

// A held lock on one drive. Move-only; the default value holds nothing.
class DriveLock {
 public:
  DriveLock() = default;
  ~DriveLock() { Release(); }
  DriveLock(DriveLock&& other) noexcept;
  DriveLock& operator=(DriveLock&& other) noexcept;
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

  bool IsHeld() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }
  // Ends the lock (closes its descriptor); nothing else is done.
  void Release();

 private:
  friend DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait, int* error);
  friend DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait,
                                   int* error);
  bool m_exclusive = false;
  int m_fd = -1;
  std::string m_path;
};

// Opens path (read-only; the lock needs no more) and takes the lock, waiting
// at most wait. A lock that is not held on failure, with *error (when given)
// set to the errno of the open or EWOULDBLOCK when another holds the lock.
DriveLock LockDrive(const std::string& path, std::chrono::milliseconds wait = kDriveLockWait,
                    int* error = nullptr);

// The lock taken shared, as a reader that must not see a table half
// written takes it: granted while no writer holds the drive, and held off
// no other reader. As LockDrive otherwise.
DriveLock LockDriveShared(const std::string& path, std::chrono::milliseconds wait = kDriveLockWait,
                          int* error = nullptr);

}  // namespace zt
