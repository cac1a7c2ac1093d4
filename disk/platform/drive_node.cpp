#include "disk/platform/drive_node.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zt {
namespace {

bool IsRefusedWriteOpen(int err) { return err == EROFS || err == EACCES || err == EPERM; }

bool IsDriveKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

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
  int fd = -1;
  bool ro = readOnly;
  if (!ro) {
    fd = ::open(path.c_str(), O_RDWR | flags);
    if (fd < 0 && IsRefusedWriteOpen(errno)) ro = true;
    if (fd < 0 && !ro) return static_cast<uint32_t>(errno);
  }
  if (fd < 0) {
    fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0) return static_cast<uint32_t>(errno);
  }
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
    uint64_t size = 0;
    if (ioctl(fd, BLKGETSIZE64, &size) == 0) node.sizeBytes = size;
    int roFlag = 0;
    if (!ro && ioctl(fd, BLKROGET, &roFlag) == 0 && roFlag != 0) ro = true;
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

}  // namespace zt
