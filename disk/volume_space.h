// Space figures of a volume as its file system counts them, and the bounded,
// read-only view of one volume's bytes that the readers of FAT, NTFS and
// exFAT structures work on.
//
// Figures are in whole clusters, as the mounted file system reports them:
// total bytes = data clusters x cluster size, free bytes = free clusters x
// cluster size. A reader that finds anything implausible gives up (false)
// rather than guess; the caller then keeps its fallback figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

struct VolumeSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

// Bytes [volumeOffset, volumeOffset + volumeLength) of an open drive, cut at
// the drive's end. Offsets given to Read and HoleBytesAt are relative to the
// volume start; nothing outside the volume can be read through it.
class VolumeBytes {
 public:
  VolumeBytes(int fd, bool blockDevice, uint64_t volumeOffset, uint64_t volumeLength,
              uint64_t driveBytes);

  uint64_t Length() const { return m_length; }
  // Reads exactly bytes bytes at offset; false past the volume or on error.
  bool Read(uint64_t offset, void* buffer, size_t bytes) const;
  // How many of the bytes from offset (within the volume) are a hole of an
  // image file and read as zeros; 0 on a block device or for data.
  uint64_t HoleBytesAt(uint64_t offset, uint64_t bytes) const;
  // How many of the bytes from offset lie before the next hole (all of
  // them on a block device).
  uint64_t DataBytesAt(uint64_t offset, uint64_t bytes) const;

 private:
  int m_fd;
  bool m_blockDevice;
  uint64_t m_offset;
  uint64_t m_length;
  uint64_t m_driveBytes;
};

// FAT12/16/32 from the boot sector, FSInfo and FAT; NTFS from the boot
// sector, $MFT and $Bitmap. Both read at most the structures the boot
// sector describes, each checked against the volume's length first.
bool ReadFatVolumeSpace(const VolumeBytes& volume, VolumeSpace* out);
bool ReadNtfsVolumeSpace(const VolumeBytes& volume, VolumeSpace* out);
// exFAT from the boot region (checksum included), the root directory's
// allocation bitmap entry and the bitmap, following the FAT's chains.
bool ReadExfatVolumeSpace(const VolumeBytes& volume, VolumeSpace* out);

}  // namespace zt
