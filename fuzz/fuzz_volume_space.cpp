// Feeds arbitrary volumes to the FAT, NTFS and exFAT space readers. Input:
// the volume's length (8 bytes, little-endian, at most 4 GiB), one byte
// choosing the reader (odd NTFS, else bit 1 set exFAT, else FAT), then the
// volume's first bytes; the rest
// of the volume reads as zeros (a sparse memory file). The readers must
// never crash, hang or report more free than total or more total than the
// volume holds.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_order.h"
#include "disk/volume_space.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint64_t length = zt::LoadLE64(data) % ((uint64_t{1} << 32) + 1);
  const bool ntfs = (data[8] & 1) != 0;
  const bool exfat = !ntfs && (data[8] & 2) != 0;
  data += 9;
  size -= 9;
  if (size > length) size = static_cast<size_t>(length);
  const int fd = memfd_create("volume", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (ftruncate(fd, static_cast<off_t>(length)) == 0 &&
      (size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size))) {
    const zt::VolumeBytes volume(fd, false, 0, length, length);
    zt::VolumeSpace space;
    const bool ok = ntfs    ? zt::ReadNtfsVolumeSpace(volume, &space)
                    : exfat ? zt::ReadExfatVolumeSpace(volume, &space)
                            : zt::ReadFatVolumeSpace(volume, &space);
    if (ok && (space.freeBytes > space.totalBytes || space.totalBytes > length)) std::abort();
  }
  close(fd);
  return 0;
}
