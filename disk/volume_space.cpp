#include "disk/volume_space.h"

#include "disk/fd_transfer.h"

namespace zt {

VolumeBytes::VolumeBytes(int fd, bool blockDevice, uint64_t volumeOffset, uint64_t volumeLength,
                         uint64_t driveBytes)
    : fd_(fd), blockDevice_(blockDevice), offset_(volumeOffset), driveBytes_(driveBytes) {
  const uint64_t room = volumeOffset < driveBytes ? driveBytes - volumeOffset : 0;
  length_ = volumeLength < room ? volumeLength : room;
}

bool VolumeBytes::Read(uint64_t offset, void* buffer, size_t bytes) const {
  if (offset > length_ || bytes > length_ - offset) return false;
  return ReadAt(fd_, buffer, bytes, offset_ + offset) == 0;
}

uint64_t VolumeBytes::HoleBytesAt(uint64_t offset, uint64_t bytes) const {
  if (blockDevice_ || offset >= length_) return 0;
  if (bytes > length_ - offset) bytes = length_ - offset;
  return zt::HoleBytesAt(fd_, offset_ + offset, bytes, driveBytes_);
}

uint64_t VolumeBytes::DataBytesAt(uint64_t offset, uint64_t bytes) const {
  if (offset >= length_) return 0;
  if (bytes > length_ - offset) bytes = length_ - offset;
  if (blockDevice_) return bytes;
  return zt::DataBytesAt(fd_, offset_ + offset, bytes, driveBytes_);
}

}  // namespace zt
