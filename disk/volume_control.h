// Exclusive use of one volume around a format: lock, dismount, release.
//
// Locking takes an exclusive flock on the drive that holds the volume (the
// whole-disk node, or the image file) and on every other path of its medium
// (platform/drive_lock.h), which keeps udev, automounters and a second copy
// of the program away while the volume is rewritten. Dismount unmounts every
// mount of the volume, through whichever path of the medium it was mounted
// (plainly: a busy volume fails), and then opens each of the volume's nodes
// with O_EXCL, which the kernel grants only when nothing else uses it; the
// handle keeps those claims until release. Release flushes and closes;
// closing is what lets udev look at the disk again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_spec.h"
#include "disk/platform/drive_lock.h"

namespace zt {

// A locked volume. Move-only; the invalid handle has no descriptors.
class VolumeHandle {
 public:
  VolumeHandle() = default;
  ~VolumeHandle();
  VolumeHandle(VolumeHandle&& other) noexcept;
  VolumeHandle& operator=(VolumeHandle&& other) noexcept;
  VolumeHandle(const VolumeHandle&) = delete;
  VolumeHandle& operator=(const VolumeHandle&) = delete;

  bool IsValid() const { return lockFd >= 0; }

  int lockFd = -1;       // the drive's descriptor of the lock (owned by lock)
  int exclusiveFd = -1;  // the volume's node opened O_EXCL after dismount
  // The volume's nodes on other paths of the medium (a loop device over the
  // image), also held O_EXCL after dismount.
  std::vector<int> otherExclusiveFds;
  bool lockOnBlockDevice = false;
  std::string drivePath;   // image file or whole-disk node
  std::string volumeNode;  // the volume's own node when it has one now
  uint64_t offset = 0;     // byte offset of the volume on the drive
  // After a failed dismount: the node that stayed in use and how, as
  // "/dev/loop0p1 (mounted at /mnt/x)" or "/dev/loop0p1 (in use)".
  std::string busyNode;
  DriveLock lock;
  bool flushed = false;  // FlushVolume succeeded: release need not flush again

 private:
  void CloseAll();
};

// Opens the drive of volumePath (a path of mounted_volume_record.h, made
// from the list drives, which a compact "disk<N>@" path numbers) and takes
// the lock, waiting while another holds it for at most the 5 x 100 ms
// of the five attempts, and going on the moment it is granted. The invalid
// handle when the path is unknown, the drive does not open or the lock is
// not granted in that time; *error (when given) is then EWOULDBLOCK for a
// lock another program holds, another errno otherwise, and *heldThrough
// (when given) the other path of the medium whose lock was held, when it
// was not the drive itself.
VolumeHandle OpenAndLockVolume(const char* volumePath, const std::vector<DriveSpec>& drives,
                               int* error = nullptr, std::string* heldThrough = nullptr);

// 0 when every mount of the volume is gone, through any path of its medium,
// and its nodes (if any) are held exclusively; otherwise the errno of the
// step that failed (EBUSY for a volume in use), with busyNode saying which
// node. EBADF on the invalid handle.
uint32_t DismountVolume(VolumeHandle& handle);

// After DismountVolume: 0 when no other device of the medium that shows
// some of the volume's lengthBytes (a loop device set up over part of it)
// is in use; else EBUSY with busyNode saying which, and how.
uint32_t CheckNothingElseShowsVolume(VolumeHandle& handle, uint64_t lengthBytes);

// Flushes the drive (fsync) so that what was written reaches the medium;
// 0 or the errno. Once it succeeded, ReleaseVolume does not flush again.
uint32_t FlushVolume(VolumeHandle& handle);

// Flushes (fsync unless FlushVolume did, BLKFLSBUF on block devices) and
// closes; every step is tried. The last errno seen, 0 when none; the handle
// is invalid afterwards.
uint32_t ReleaseVolume(VolumeHandle& handle);

}  // namespace zt
