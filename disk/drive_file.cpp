/*
 * Turns sector ranges into byte transfers on one file descriptor, opened on demand. A transfer
 * first makes sure the drive is open, then checks and converts its range; writing and zeroing also
 * refuse a read-only drive and call NoteDriveWrite before they touch data. On a block device,
 * successful zeroing is remembered as one byte range, which HoleSectorsAt answers from and
 * WriteSectors trims. Close resets that range with the size and flags, so nothing learned from one
 * open carries into the next.
 */
#include "disk/drive_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "disk/listing_scope.h"
#include "disk/platform/drive_node.h"
#include "disk/platform/fd_transfer.h"

namespace zt {
namespace {

constexpr int32_t kWritePieceSectors = 256;

}  // namespace

uint32_t DriveFile::Open(const DriveSpec& drive, bool readOnly) {
  if (drive.path.empty()) {
    Close();
    // Without this, a later EnsureOpen would reopen the drive used before.
    m_path.clear();
    return ENXIO;
  }
  return OpenPath(drive.path, readOnly);
}

uint32_t DriveFile::OpenPath(const std::string& path, bool readOnly, NodeAccess access) {
  Close();
  // Stored before the open can fail, because EnsureOpen retries from this path.
  m_path = path;
  DriveNode node;
  if (uint32_t rc = OpenDriveNode(path, readOnly, access, &node)) return rc;
  m_fd = node.fd;
  m_readOnly = node.readOnly;
  m_isBlockDevice = node.isBlockDevice;
  m_sizeBytes = node.sizeBytes;
  if (m_isBlockDevice) HoldBlockDeviceOpen(path);
  return 0;
}

uint32_t DriveFile::EnsureOpen() {
  if (m_fd >= 0) return 0;
  return m_path.empty() ? ENXIO : OpenPath(m_path);
}

void DriveFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_readOnly = false;
  m_isBlockDevice = false;
  m_sizeBytes = 0;
  m_zeroedBegin = m_zeroedEnd = 0;
}

uint32_t DriveFile::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, sectorCount, bytesPerSector, &offset, &bytes))
    return rc;
  return ReadAt(m_fd, buffer, bytes, offset);
}

uint32_t DriveFile::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                 int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, sectorCount, bytesPerSector, &offset, &bytes))
    return rc;
  // Comes before the read-only check, so writing nothing succeeds on a read-only drive too.
  if (bytes == 0) return 0;
  if (m_readOnly) return EROFS;
  NoteDriveWrite();
  // Done before the write, since a write that fails part way may already have changed some of
  // these bytes.
  ForgetZeroed(offset, bytes);
  const uint64_t piece = static_cast<uint64_t>(kWritePieceSectors) * bytesPerSector;
  // A block device enforces its own end; an image file would silently grow.
  return WriteAt(m_fd, buffer, bytes, offset, piece, m_isBlockDevice ? 0 : m_sizeBytes);
}

uint32_t DriveFile::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                int32_t bytesPerSector) {
  if (uint32_t rc = EnsureOpen()) return rc;
  if (sectorCount == 0) return 0;
  // Keeps the cast below from turning a huge count negative.
  if (sectorCount > static_cast<uint64_t>(INT64_MAX)) return EOVERFLOW;
  uint64_t offset = 0, bytes = 0;
  if (uint32_t rc = SectorRangeToBytes(firstSector, static_cast<int64_t>(sectorCount),
                                       bytesPerSector, &offset, &bytes))
    return rc;
  if (m_readOnly) return EROFS;
  NoteDriveWrite();
  if (m_isBlockDevice) {
    const uint32_t rc = ZeroDeviceRange(m_fd, offset, bytes);
    if (rc == 0) {
      // One range is remembered, the larger one: a formatter zeroes its
      // large areas first and asks about them next.
      if (m_zeroedEnd > m_zeroedBegin && offset <= m_zeroedEnd && offset + bytes >= m_zeroedBegin) {
        // Ranges that overlap or just touch are joined: [0, 4096) and then [4096, 12288) become
        // [0, 12288).
        m_zeroedBegin = std::min(m_zeroedBegin, offset);
        m_zeroedEnd = std::max(m_zeroedEnd, offset + bytes);
      } else if (bytes > m_zeroedEnd - m_zeroedBegin) {
        m_zeroedBegin = offset;
        m_zeroedEnd = offset + bytes;
      }
    }
    return rc;
  }
  // Refused as a whole before anything is zeroed, so an image never grows here.
  if (offset + bytes > m_sizeBytes) return ENOSPC;
  return ZeroFileRange(m_fd, offset, bytes);
}

uint64_t DriveFile::HoleSectorsAt(uint64_t firstSector, uint64_t sectorCount,
                                  int32_t bytesPerSector) {
  if (EnsureOpen() != 0 || bytesPerSector <= 0 || sectorCount == 0) return 0;
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  // Dividing the size, rather than multiplying the sector, avoids overflow and keeps the
  // subtraction below from going negative.
  if (firstSector > m_sizeBytes / bps) return 0;
  const uint64_t offset = firstSector * bps;
  const uint64_t want =
      sectorCount > (m_sizeBytes - offset) / bps ? (m_sizeBytes - offset) / bps : sectorCount;
  if (m_isBlockDevice) {
    if (offset < m_zeroedBegin || offset >= m_zeroedEnd) return 0;
    // Rounds down, so a sector only partly inside the zeroed range is not counted.
    return std::min(want, (m_zeroedEnd - offset) / bps);
  }
  return HoleBytesAt(m_fd, offset, want * bps, m_sizeBytes) / bps;
}

// With [0, 4096) remembered, a write of 512 bytes at 1024 leaves [0, 1024); the tail from 1536 is
// given up because only one range is kept. A write that covers the start leaves the range empty.
void DriveFile::ForgetZeroed(uint64_t offset, uint64_t bytes) {
  if (offset >= m_zeroedEnd || offset + bytes <= m_zeroedBegin) return;
  // What lies before the write stays known; the rest is forgotten.
  m_zeroedEnd = std::max(m_zeroedBegin, offset);
}

uint32_t DriveFile::SyncData() {
  if (m_fd < 0) return 0;
  return fdatasync(m_fd) == 0 ? 0 : static_cast<uint32_t>(errno);
}

uint32_t DriveFile::Flush() {
  if (m_fd < 0) return 0;
  uint32_t rc = 0;
  if (fsync(m_fd) != 0) rc = static_cast<uint32_t>(errno);
  // Runs even after a failed fsync, whose errno is still the one returned.
  if (m_isBlockDevice) DropBlockCache(m_fd);
  return rc;
}

}  // namespace zt
