#include "disk/disk_signature.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/byte_order.h"
#include "base/diagnostics.h"
#include "disk/disk_source.h"
#include "disk/drive_lock.h"
#include "disk/fd_transfer.h"
#include "disk/listing_scope.h"
#include "disk/mbr_sector.h"

namespace zt {

uint32_t MakeDiskSignature() {
  static uint64_t counter = 0;
  ++counter;
  const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + counter);
  std::srand(seed);
  // The scaling below expects a 15-bit value (0..32767); glibc's rand()
  // goes up to 2^31 - 1, so only its low 15 bits are used, which keeps the
  // signature between 4096 and 268439551.
  const int r = std::rand() % 32768;
  const double value = (r / 32767.0) * 268435455.0 + 4096.0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

void BuildEmptyMbr(uint8_t* sector0, uint32_t signature) {
  StoreLE32(sector0 + kMbrDiskSignatureOffset, signature);
  StoreLE16(sector0 + kMbrReservedOffset, 0);
  std::memset(sector0 + kMbrTableOffset, 0, kMbrSlotCount * kMbrSlotSize);
  sector0[kMbrBootSignatureOffset] = 0x55;
  sector0[kMbrBootSignatureOffset + 1] = 0xAA;
}

bool InitializeDisk(int32_t diskNumber, uint32_t signature) {
  const DriveSpec* spec = DiskSource::Instance().GetDrive(diskNumber);
  if (spec == nullptr) return false;
  struct stat st {};
  if (stat(spec->path.c_str(), &st) != 0) return false;
  const bool block = S_ISBLK(st.st_mode);
  int flags = O_RDWR | O_CLOEXEC;
  if (block) flags |= O_EXCL;
  int fd = ::open(spec->path.c_str(), flags);
  if (fd < 0) {
    Diag("%s: cannot initialise: %s", spec->path.c_str(), std::strerror(errno));
    return false;
  }
  int bytesPerSector = spec->sectorSize;
  if (block && (ioctl(fd, BLKSSZGET, &bytesPerSector) != 0 || bytesPerSector < 512))
    bytesPerSector = 512;
  // The write is made under the drive's lock, like every other, and only
  // to a sector 0 that is still blank now that the lock is held: another
  // program may have written a table since the disk was probed.
  if (!LockExclusiveWithin(fd, std::chrono::milliseconds(0))) {
    Diag("%s: locked by another program; not initialised", spec->path.c_str());
    ::close(fd);
    return false;
  }
  std::vector<uint8_t> sector(static_cast<size_t>(bytesPerSector));
  bool ok = ReadAt(fd, sector.data(), sector.size(), 0) == 0;
  if (ok && (LoadLE32(sector.data() + kMbrDiskSignatureOffset) != 0 ||
             std::any_of(sector.begin() + kMbrTableOffset,
                         sector.begin() + kMbrTableOffset + kMbrSlotCount * kMbrSlotSize,
                         [](uint8_t b) { return b != 0; }))) {
    Diag("%s: no longer blank; not initialised", spec->path.c_str());
    ::close(fd);
    return false;
  }
  if (ok) {
    NoteDriveWrite();
    BuildEmptyMbr(sector.data(), signature);
    ok = WriteAt(fd, sector.data(), sector.size(), 0, sector.size(),
                 block ? 0 : static_cast<uint64_t>(st.st_size)) == 0;
  }
  if (ok) ok = fsync(fd) == 0;
  if (block) ioctl(fd, BLKFLSBUF, 0);
  if (!ok) Diag("%s: initialising sector 0 failed: %s", spec->path.c_str(), std::strerror(errno));
  ::close(fd);
  return ok;
}

}  // namespace zt
