#include "disk/volume_control.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/diagnostics.h"
#include "disk/platform/drive_lock.h"
#include "disk/platform/drive_node.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/sysfs_block.h"
#include "disk/volume_path.h"

namespace zt {
namespace {

constexpr int kLockAttempts = 5;
constexpr auto kAttemptWait = std::chrono::milliseconds(100);

// The kernel devices that show the volume at offset on the drive: the
// partition node itself, partitions of loop devices bound to the image at
// the right place, or loop devices set up over the volume alone.
std::vector<dev_t> DevicesOfVolume(const VolumeHandle& h) {
  std::vector<dev_t> devs;
  struct stat st {};
  if (!h.volumeNode.empty()) {
    if (stat(h.volumeNode.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) devs.push_back(st.st_rdev);
    return devs;
  }
  if (stat(h.drivePath.c_str(), &st) != 0) return devs;
  if (S_ISBLK(st.st_mode)) {
    for (const KernelPartition& p : ListKernelPartitions(st.st_rdev)) {
      if (p.startBytes == h.offset) devs.push_back(p.dev);
    }
    if (h.offset == 0) devs.push_back(st.st_rdev);
    return devs;
  }
  for (const LoopBinding& loop : ListLoopBindings()) {
    struct stat backing {};
    if (stat(loop.backingFile.c_str(), &backing) != 0) continue;
    if (backing.st_dev != st.st_dev || backing.st_ino != st.st_ino) continue;
    if (loop.offsetBytes == h.offset) devs.push_back(loop.dev);
    for (const KernelPartition& p : ListKernelPartitions(loop.dev)) {
      if (loop.offsetBytes + p.startBytes == h.offset) devs.push_back(p.dev);
    }
  }
  return devs;
}

}  // namespace

VolumeHandle::~VolumeHandle() { CloseAll(); }

VolumeHandle::VolumeHandle(VolumeHandle&& other) noexcept { *this = std::move(other); }

VolumeHandle& VolumeHandle::operator=(VolumeHandle&& other) noexcept {
  if (this == &other) return *this;
  CloseAll();
  lockFd = other.lockFd;
  exclusiveFd = other.exclusiveFd;
  lockOnBlockDevice = other.lockOnBlockDevice;
  drivePath = std::move(other.drivePath);
  volumeNode = std::move(other.volumeNode);
  offset = other.offset;
  other.lockFd = -1;
  other.exclusiveFd = -1;
  return *this;
}

void VolumeHandle::CloseAll() {
  if (exclusiveFd >= 0) ::close(exclusiveFd);
  if (lockFd >= 0) CloseLockedDrive(lockFd);
  exclusiveFd = -1;
  lockFd = -1;
}

namespace {

// Fills in the drive of the volume (its whole-disk node or image file) and
// the volume's byte offset on it; false when the node is no partition or
// disk the kernel knows.
bool LocateDrive(const VolumeLocation& where, VolumeHandle* h) {
  if (!where.IsNode()) {
    h->drivePath = where.drivePath;
    h->offset = where.offset;
    return true;
  }
  struct stat st {};
  if (stat(where.node.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  const dev_t whole = WholeDiskOf(st.st_rdev);
  h->volumeNode = where.node;
  h->drivePath = whole != 0 ? DeviceNodeOf(whole) : where.node;
  if (h->drivePath.empty()) return false;
  if (whole != 0) ReadPartitionStart(st.st_rdev, &h->offset);
  return true;
}

// Opens the drive read-only (the lock needs no more) and takes its lock.
// 0, ENOTBLK for what is no drive, or the errno of the open, EWOULDBLOCK
// when another holds the lock.
int LockDriveOf(VolumeHandle* h) {
  DriveNode node;
  if (uint32_t rc = OpenDriveNode(h->drivePath, /*readOnly=*/true, NodeAccess::kShared, &node)) {
    if (rc == ENOTBLK) {
      Diag("%s: not an image file or a block device", h->drivePath.c_str());
    } else {
      Diag("%s: cannot open for locking: %s", h->drivePath.c_str(),
           std::strerror(static_cast<int>(rc)));
    }
    return static_cast<int>(rc);
  }
  // The five attempts 100 ms apart become one wait of at most their 500 ms
  // that ends the moment the lock is granted.
  if (!LockExclusiveWithin(node.fd, kLockAttempts * kAttemptWait)) {
    Diag("%s: lock not granted", h->drivePath.c_str());
    ::close(node.fd);
    return EWOULDBLOCK;
  }
  NoteDriveLockHeld(node.fd);
  h->lockFd = node.fd;
  h->lockOnBlockDevice = node.isBlockDevice;
  return 0;
}

}  // namespace

VolumeHandle OpenAndLockVolume(const char* volumePath, int* error) {
  int unused = 0;
  int& err = error != nullptr ? *error : unused;
  err = ENOENT;
  VolumeHandle h;
  VolumeLocation where;
  if (volumePath == nullptr || !ResolveVolumePath(volumePath, &where)) return h;
  if (!LocateDrive(where, &h)) return VolumeHandle();
  const int rc = LockDriveOf(&h);
  if (rc == ENOTBLK) return VolumeHandle();  // no drive: the volume is not found
  if (rc != 0) {
    err = rc;
    return VolumeHandle();
  }
  err = 0;
  return h;
}

uint32_t DismountVolume(VolumeHandle& h) {
  if (!h.IsValid()) return EBADF;
  const std::vector<dev_t> devs = DevicesOfVolume(h);
  // Innermost mounts first, so a volume mounted twice or under itself comes
  // apart in the order it was put together.
  const std::vector<MountEntry> mounts = ReadMountTable();
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    if (std::find(devs.begin(), devs.end(), it->dev) == devs.end()) continue;
    if (umount2(it->mountPoint.c_str(), 0) != 0) {
      const int err = errno;
      Diag("umount %s: %s", it->mountPoint.c_str(), std::strerror(err));
      return static_cast<uint32_t>(err);
    }
  }
  for (dev_t dev : devs) {
    const std::string node = DeviceNodeOf(dev);
    if (node.empty()) continue;
    // A FUSE driver closes its device only after its unmount completed, so
    // the exclusive open may take up to the five attempts' 500 ms.
    int err = 0;
    const int fd = OpenExclusiveWithin(node, kLockAttempts * kAttemptWait, &err);
    if (fd < 0) {
      Diag("%s: not free for exclusive use: %s", node.c_str(), std::strerror(err));
      return static_cast<uint32_t>(err);
    }
    if (h.exclusiveFd >= 0) ::close(h.exclusiveFd);
    h.exclusiveFd = fd;
    h.volumeNode = node;
  }
  return 0;
}

uint32_t ReleaseVolume(VolumeHandle& h) {
  uint32_t last = 0;
  if (h.lockFd >= 0) {
    if (fsync(h.lockFd) != 0) last = static_cast<uint32_t>(errno);
    if (h.lockOnBlockDevice) {
      if (uint32_t rc = DropBlockCache(h.lockFd)) last = rc;
    }
  }
  if (h.exclusiveFd >= 0) {
    // The formatter wrote through the whole-disk node; the partition node
    // has a block cache of its own that must not keep the old contents.
    if (uint32_t rc = DropBlockCache(h.exclusiveFd)) last = rc;
  }
  h = VolumeHandle();
  return last;
}

}  // namespace zt
