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
#include "disk/platform/busy_over_range.h"
#include "disk/platform/drive_lock.h"
#include "disk/platform/drive_node.h"
#include "disk/platform/medium_paths.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/sysfs_block.h"
#include "disk/volume_path.h"

namespace zt {
namespace {

constexpr int kLockAttempts = 5;
constexpr auto kAttemptWait = std::chrono::milliseconds(100);

// The kernel devices that show the volume at offset on the drive, through
// every path of the drive's medium: the partition node itself, partitions
// of the drive or of loop devices bound to the same medium at the right
// place, loop devices set up over the volume alone, and the whole device
// for a volume that starts at its byte 0. The node the volume path named
// (when it named one) first.
std::vector<dev_t> DevicesOfVolume(const VolumeHandle& h) {
  std::vector<dev_t> devs;
  auto add = [&devs](dev_t dev) {
    if (std::find(devs.begin(), devs.end(), dev) == devs.end()) devs.push_back(dev);
  };
  struct stat st {};
  if (!h.volumeNode.empty() && stat(h.volumeNode.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
    add(st.st_rdev);
  const std::vector<MediumPath> medium = FindMediumPaths(h.drivePath);
  uint64_t driveOffset = 0;
  for (const MediumPath& p : medium) {
    if (p.isDrive) driveOffset = p.offsetBytes;
  }
  const uint64_t at = driveOffset + h.offset;
  for (const MediumPath& p : medium) {
    if (!p.isBlockDevice) continue;
    for (const KernelPartition& k : ListKernelPartitions(p.device)) {
      if (p.offsetBytes + k.startBytes == at) add(k.dev);
    }
    if (p.offsetBytes == at) add(p.device);
  }
  return devs;
}

// "/dev/loop0p1 (mounted at /mnt/x)": how node is in use, for the message
// of a refused dismount.
std::string BusyText(const std::string& node, const std::string& mountPoint) {
  return node + (mountPoint.empty() ? " (in use)" : " (mounted at " + mountPoint + ")");
}

}  // namespace

VolumeHandle::~VolumeHandle() { CloseAll(); }

VolumeHandle::VolumeHandle(VolumeHandle&& other) noexcept { *this = std::move(other); }

VolumeHandle& VolumeHandle::operator=(VolumeHandle&& other) noexcept {
  if (this == &other) return *this;
  CloseAll();
  lockFd = other.lockFd;
  exclusiveFd = other.exclusiveFd;
  otherExclusiveFds = std::move(other.otherExclusiveFds);
  lockOnBlockDevice = other.lockOnBlockDevice;
  drivePath = std::move(other.drivePath);
  volumeNode = std::move(other.volumeNode);
  offset = other.offset;
  busyNode = std::move(other.busyNode);
  lock = std::move(other.lock);
  flushed = other.flushed;
  other.lockFd = -1;
  other.exclusiveFd = -1;
  other.otherExclusiveFds.clear();
  return *this;
}

void VolumeHandle::CloseAll() {
  if (exclusiveFd >= 0) ::close(exclusiveFd);
  for (int fd : otherExclusiveFds) ::close(fd);
  otherExclusiveFds.clear();
  lock.Release();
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

// Takes the lock of the drive's medium (every path of it, drive_lock.h),
// within the five attempts' 500 ms. 0, ENOTBLK for what is no drive, or the
// errno of the open, EWOULDBLOCK when another holds the lock (*heldThrough
// then names the other path of the medium it holds, when it is not the
// drive).
int LockDriveOf(VolumeHandle* h, std::string* heldThrough) {
  int rc = 0;
  // The five attempts 100 ms apart become one wait of at most their 500 ms
  // that ends the moment the lock is granted.
  h->lock = LockDrive(h->drivePath, kLockAttempts * kAttemptWait, &rc, heldThrough);
  if (rc == ENOTBLK) {
    Diag("%s: not an image file or a block device", h->drivePath.c_str());
  } else if (rc == EWOULDBLOCK) {
    Diag("%s: lock not granted", h->drivePath.c_str());
  } else if (rc != 0) {
    Diag("%s: cannot open for locking: %s", h->drivePath.c_str(), std::strerror(rc));
  }
  if (rc != 0) return rc;
  h->lockFd = h->lock.Fd();
  h->lockOnBlockDevice = h->lock.IsBlockDevice();
  return 0;
}

}  // namespace

VolumeHandle OpenAndLockVolume(const char* volumePath, const std::vector<DriveSpec>& drives,
                               int* error, std::string* heldThrough) {
  int unused = 0;
  int& err = error != nullptr ? *error : unused;
  err = ENOENT;
  if (heldThrough != nullptr) heldThrough->clear();
  VolumeHandle h;
  VolumeLocation where;
  if (volumePath == nullptr || !ResolveVolumePath(volumePath, drives, &where)) return h;
  if (!LocateDrive(where, &h)) return VolumeHandle();
  const int rc = LockDriveOf(&h, heldThrough);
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
  h.busyNode.clear();
  // Claims of an earlier, failed try would refuse this one's own opens.
  if (h.exclusiveFd >= 0) ::close(h.exclusiveFd);
  h.exclusiveFd = -1;
  for (int fd : h.otherExclusiveFds) ::close(fd);
  h.otherExclusiveFds.clear();
  const std::vector<dev_t> devs = DevicesOfVolume(h);
  // Innermost mounts first, so a volume mounted twice or under itself comes
  // apart in the order it was put together.
  const std::vector<MountEntry> mounts = ReadMountTable();
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    if (std::find(devs.begin(), devs.end(), it->dev) == devs.end()) continue;
    if (umount2(it->mountPoint.c_str(), 0) != 0) {
      const int err = errno;
      Diag("umount %s: %s", it->mountPoint.c_str(), std::strerror(err));
      h.busyNode = BusyText(DeviceNodeOf(it->dev), it->mountPoint);
      return static_cast<uint32_t>(err);
    }
  }
  for (size_t i = 0; i < devs.size(); ++i) {
    const std::string node = DeviceNodeOf(devs[i]);
    if (node.empty()) continue;
    // A FUSE driver closes its device only after its unmount completed, so
    // the exclusive open may take up to the five attempts' 500 ms.
    int err = 0;
    const int fd = OpenExclusiveWithin(node, kLockAttempts * kAttemptWait, &err);
    if (fd < 0) {
      Diag("%s: not free for exclusive use: %s", node.c_str(), std::strerror(err));
      h.busyNode = BusyText(node, "");
      return static_cast<uint32_t>(err);
    }
    if (i == 0) {
      h.exclusiveFd = fd;
      h.volumeNode = node;
    } else {
      h.otherExclusiveFds.push_back(fd);
    }
  }
  return 0;
}

uint32_t CheckNothingElseShowsVolume(VolumeHandle& h, uint64_t lengthBytes) {
  if (!h.IsValid()) return EBADF;
  if (lengthBytes == 0) return 0;
  // The volume's own nodes are held by this handle.
  std::vector<dev_t> own;
  std::vector<int> held = h.otherExclusiveFds;
  if (h.exclusiveFd >= 0) held.push_back(h.exclusiveFd);
  for (int fd : held) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISBLK(st.st_mode)) own.push_back(st.st_rdev);
  }
  const std::vector<std::string> busy =
      BusyDevicesOverRange(h.drivePath, h.offset, h.offset + lengthBytes - 1, own);
  if (busy.empty()) return 0;
  Diag("%s: shown and in use through %s", h.drivePath.c_str(), busy.front().c_str());
  h.busyNode = busy.front();
  return EBUSY;
}

uint32_t FlushVolume(VolumeHandle& h) {
  if (h.lockFd < 0) return EBADF;
  if (fsync(h.lockFd) != 0) return static_cast<uint32_t>(errno);
  h.flushed = true;
  return 0;
}

uint32_t ReleaseVolume(VolumeHandle& h) {
  uint32_t last = 0;
  if (h.lockFd >= 0) {
    if (!h.flushed && fsync(h.lockFd) != 0) last = static_cast<uint32_t>(errno);
    if (h.lockOnBlockDevice) {
      if (uint32_t rc = DropBlockCache(h.lockFd)) last = rc;
    }
  }
  if (h.exclusiveFd >= 0) {
    // The formatter wrote through the whole-disk node; the partition node
    // has a block cache of its own that must not keep the old contents.
    if (uint32_t rc = DropBlockCache(h.exclusiveFd)) last = rc;
  }
  for (int fd : h.otherExclusiveFds) {
    if (uint32_t rc = DropBlockCache(fd)) last = rc;
  }
  h = VolumeHandle();
  return last;
}

}  // namespace zt
