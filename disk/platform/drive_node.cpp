#include "disk/platform/drive_node.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zt {
namespace {

bool IsRefusedWriteOpen(int err) { return err == EROFS || err == EACCES || err == EPERM; }

bool IsDriveKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

// Opens read-write unless *readOnly, falling back to read-only (and setting
// *readOnly) when writing is refused. 0 or errno.
uint32_t OpenWritableOrReadOnly(const std::string& path, int flags, bool* readOnly, int* fd) {
  if (!*readOnly) {
    *fd = ::open(path.c_str(), O_RDWR | flags);
    if (*fd >= 0) return 0;
    if (!IsRefusedWriteOpen(errno)) return static_cast<uint32_t>(errno);
    *readOnly = true;
  }
  *fd = ::open(path.c_str(), O_RDONLY | flags);
  return *fd >= 0 ? 0 : static_cast<uint32_t>(errno);
}

// The device's size, and whether the kernel marks it read-only.
void ReadBlockDeviceFacts(int fd, uint64_t* sizeBytes, bool* readOnly) {
  uint64_t size = 0;
  if (ioctl(fd, BLKGETSIZE64, &size) == 0) *sizeBytes = size;
  int roFlag = 0;
  if (!*readOnly && ioctl(fd, BLKROGET, &roFlag) == 0 && roFlag != 0) *readOnly = true;
}

}  // namespace

uint32_t OpenDriveNode(const std::string& path, bool readOnly, NodeAccess access, DriveNode* out) {
  // Only image files and block devices are drives. Anything else is refused
  // before it is opened: a FIFO would block the open until a writer came,
  // and a terminal could become the controlling one.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return static_cast<uint32_t>(errno);
  if (!IsDriveKind(before.st_mode)) return ENOTBLK;
  // O_NONBLOCK keeps the open itself from waiting should the path be
  // replaced by something else between the stat and the open.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (access == NodeAccess::kExclusive && S_ISBLK(before.st_mode)) flags |= O_EXCL;
  bool ro = readOnly;
  int fd = -1;
  if (uint32_t rc = OpenWritableOrReadOnly(path, flags, &ro, &fd)) return rc;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return static_cast<uint32_t>(err);
  }
  if (!IsDriveKind(st.st_mode)) {
    ::close(fd);
    return ENOTBLK;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  DriveNode node;
  node.isBlockDevice = S_ISBLK(st.st_mode);
  if (node.isBlockDevice) {
    ReadBlockDeviceFacts(fd, &node.sizeBytes, &ro);
  } else {
    node.sizeBytes = static_cast<uint64_t>(st.st_size);
    // An image whose permissions let nobody write it is write-protected for
    // every user, root included (root could open it for writing anyway).
    if (!ro && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      ::close(fd);
      ro = true;
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return static_cast<uint32_t>(errno);
    }
  }
  node.fd = fd;
  node.readOnly = ro;
  *out = node;
  return 0;
}

uint32_t ReadBlockSectorSize(int fd, int32_t* bytesPerSector) {
  int size = 0;
  if (ioctl(fd, BLKSSZGET, &size) != 0) return static_cast<uint32_t>(errno);
  *bytesPerSector = size;
  return 0;
}

bool ReadBlockGeometry(int fd, int32_t* heads, int32_t* sectorsPerTrack) {
  struct hd_geometry geo {};
  if (ioctl(fd, HDIO_GETGEO, &geo) != 0 || geo.heads == 0 || geo.sectors == 0) return false;
  *heads = geo.heads;
  *sectorsPerTrack = geo.sectors;
  return true;
}

int OpenExclusiveWithin(const std::string& node, std::chrono::milliseconds wait, int* error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    if (fd >= 0) return fd;
    *error = errno;
    if (*error != EBUSY || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

uint32_t DropBlockCache(int fd) {
  return ioctl(fd, BLKFLSBUF, 0) == 0 ? 0 : static_cast<uint32_t>(errno);
}

uint32_t ZeroDeviceRange(int fd, uint64_t offset, uint64_t bytes) {
  if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(bytes)) == 0)
    return 0;
  uint64_t range[2] = {offset, bytes};
  return ioctl(fd, BLKZEROOUT, range) == 0 ? 0 : ENOTSUP;
}

uint32_t ZeroFileRange(int fd, uint64_t offset, uint64_t bytes) {
  const off_t off = static_cast<off_t>(offset);
  const off_t len = static_cast<off_t>(bytes);
  // Punching first: a zero-range keeps (or allocates) the blocks, so a
  // freshly formatted large image would occupy its whole FAT area.
  if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off, len) == 0) return 0;
  if (fallocate(fd, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, off, len) == 0) return 0;
  return ENOTSUP;
}

}  // namespace zt
