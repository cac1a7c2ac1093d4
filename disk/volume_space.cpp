/*
 * Confines requests to one volume's window on an open drive, shifting offsets by the volume's
 * start; Read refuses a range that does not fit, while the hole and data queries shorten it.
 */
#include "disk/volume_space.h"

#include "disk/platform/fd_transfer.h"

namespace zt {

VolumeBytes::VolumeBytes(int fd, bool blockDevice, uint64_t volumeOffset, uint64_t volumeLength,
                         uint64_t driveBytes)
    : m_fd(fd), m_blockDevice(blockDevice), m_offset(volumeOffset), m_driveBytes(driveBytes) {
  // The comparison comes first because the unsigned subtraction would wrap for a volume starting
  // past the drive's end; such a volume gets length 0.
  const uint64_t room = volumeOffset < driveBytes ? driveBytes - volumeOffset : 0;
  m_length = volumeLength < room ? volumeLength : room;
}

bool VolumeBytes::Read(uint64_t offset, void* buffer, size_t bytes) const {
  // Written as a subtraction because offset + bytes could overflow and pass.
  if (offset > m_length || bytes > m_length - offset) return false;
  return ReadAt(m_fd, buffer, bytes, m_offset + offset) == 0;
}

uint64_t VolumeBytes::HoleBytesAt(uint64_t offset, uint64_t bytes) const {
  if (m_blockDevice || offset >= m_length) return 0;
  if (bytes > m_length - offset) bytes = m_length - offset;
  return zt::HoleBytesAt(m_fd, m_offset + offset, bytes, m_driveBytes);
}

uint64_t VolumeBytes::DataBytesAt(uint64_t offset, uint64_t bytes) const {
  if (offset >= m_length) return 0;
  if (bytes > m_length - offset) bytes = m_length - offset;
  if (m_blockDevice) return bytes;
  return zt::DataBytesAt(m_fd, m_offset + offset, bytes, m_driveBytes);
}

}  // namespace zt
