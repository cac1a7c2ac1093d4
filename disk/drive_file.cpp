#include "disk/drive_file.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "disk/disk_source.h"
#include "disk/fd_transfer.h"
#include "disk/listing_scope.h"

namespace zt {
namespace {

constexpr int32_t kWritePieceSectors = 256;

bool IsRefusedWriteOpen(int err) { return err == EROFS || err == EACCES || err == EPERM; }

}  // namespace

uint32_t DriveFile::Open(int32_t diskNumber, bool readOnly) {
  diskNumber_ = diskNumber;
  const DriveSpec* spec = DiskSource::Instance().GetDrive(diskNumber);
  if (spec == nullptr) {
    Close();
    return ENXIO;
  }
  return OpenPath(spec->path, readOnly);
}

uint32_t DriveFile::OpenPath(const std::string& path, bool readOnly) {
  Close();
  path_ = path;
  // Only image files and block devices are drives. Anything else is refused
  // before it is opened: a FIFO would block the open until a writer came,
  // and a terminal could become the controlling one.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return static_cast<uint32_t>(errno);
  if (!S_ISREG(before.st_mode) && !S_ISBLK(before.st_mode)) return ENOTBLK;
  // O_NONBLOCK keeps the open itself from waiting should the path be
  // replaced by something else between the stat and the open.
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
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
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    ::close(fd);
    return ENOTBLK;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  isBlockDevice_ = S_ISBLK(st.st_mode);
  if (isBlockDevice_) {
    uint64_t size = 0;
    if (ioctl(fd, BLKGETSIZE64, &size) == 0) sizeBytes_ = size;
    int roFlag = 0;
    if (!ro && ioctl(fd, BLKROGET, &roFlag) == 0 && roFlag != 0) ro = true;
  } else {
    sizeBytes_ = static_cast<uint64_t>(st.st_size);
    // An image whose permissions let nobody write it is write-protected for
    // every user, root included (root could open it for writing anyway).
    if (!ro && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      ::close(fd);
      ro = true;
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return static_cast<uint32_t>(errno);
    }
  }
  fd_ = fd;
  readOnly_ = ro;
  return 0;
}

uint32_t DriveFile::EnsureOpen() {
  if (fd_ >= 0) return 0;
  if (diskNumber_ < 0) return path_.empty() ? ENXIO : OpenPath(path_);
  return Open(diskNumber_);
}

void DriveFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  readOnly_ = false;
  isBlockDevice_ = false;
  sizeBytes_ = 0;
}

uint32_t DriveFile::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, sectorCount, bytesPerSector, &offset, &bytes))
    return rc;
  return ReadAt(fd_, buffer, bytes, offset);
}

uint32_t DriveFile::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                 int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, sectorCount, bytesPerSector, &offset, &bytes))
    return rc;
  if (bytes == 0) return 0;
  if (readOnly_) return EROFS;
  NoteDriveWrite();
  const uint64_t piece = static_cast<uint64_t>(kWritePieceSectors) * bytesPerSector;
  // A block device enforces its own end; an image file would silently grow.
  return WriteAt(fd_, buffer, bytes, offset, piece, isBlockDevice_ ? 0 : sizeBytes_);
}

uint32_t DriveFile::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  if (sectorCount == 0) return 0;
  if (sectorCount > static_cast<uint64_t>(INT64_MAX)) return EOVERFLOW;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, static_cast<int64_t>(sectorCount),
                                       bytesPerSector, &offset, &bytes))
    return rc;
  if (readOnly_) return EROFS;
  NoteDriveWrite();
  if (isBlockDevice_) {
    uint64_t range[2] = {offset, bytes};
    if (ioctl(fd_, BLKZEROOUT, range) == 0) return 0;
    return ENOTSUP;
  }
  if (offset + bytes > sizeBytes_) return ENOSPC;
  const off_t off = static_cast<off_t>(offset);
  const off_t len = static_cast<off_t>(bytes);
  // Punching first: a zero-range keeps (or allocates) the blocks, so a
  // freshly formatted large image would occupy its whole FAT area.
  if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off, len) == 0) return 0;
  if (fallocate(fd_, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, off, len) == 0) return 0;
  return ENOTSUP;
}

uint64_t DriveFile::HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                  int32_t bytesPerSector) {
  if (EnsureOpen() != 0 || isBlockDevice_ || bytesPerSector <= 0 || sectorCount == 0) return 0;
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  if (firstSector > sizeBytes_ / bps) return 0;
  const uint64_t offset = firstSector * bps;
  const uint64_t want =
      sectorCount > (sizeBytes_ - offset) / bps ? (sizeBytes_ - offset) / bps : sectorCount;
  return HoleBytesAt(fd_, offset, want * bps, sizeBytes_) / bps;
}

uint32_t DriveFile::Flush() {
  if (fd_ < 0) return 0;
  uint32_t rc = 0;
  if (fsync(fd_) != 0) rc = static_cast<uint32_t>(errno);
  if (isBlockDevice_) ioctl(fd_, BLKFLSBUF, 0);
  return rc;
}

}  // namespace zt
