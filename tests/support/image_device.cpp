/*
 * Maps sector transfers onto byte ranges of one open file, with failures injected on demand. A
 * read, write or zeroing is counted first, then its arguments are checked, then the bad-sector
 * sets and limits decide whether it fails with EIO before the file is touched. Writes and zeroings
 * join one shared list, and a flush stores that list's length, which lets a test check their
 * order.
 */
#include "tests/support/image_device.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <cerrno>

namespace zt::test {

ImageDevice::ImageDevice(const std::string& path, uint64_t offset) : m_offset(offset) {
  m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
}

ImageDevice::~ImageDevice() {
  if (m_fd >= 0) close(m_fd);
}

bool ImageDevice::Touches(const std::set<uint64_t>& bad, uint64_t first, uint64_t count) {
  // The first bad sector at or after `first` decides: for first 10 and count 5, a bad 14 is hit
  // and a bad 15 is not.
  auto it = bad.lower_bound(first);
  return it != bad.end() && *it < first + count;
}

uint32_t ImageDevice::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                   int32_t bytesPerSector) {
  ++writeCalls;
  if (sectorCount < 0 || bytesPerSector <= 0) return EINVAL;
  if (sectorCount == 0) return 0;
  const uint64_t count = static_cast<uint64_t>(sectorCount);
  transfers.push_back({firstSector, count, false});
  // The end is exclusive, so sectors 10 to 14 pass with failWritesFrom at 15 and fail with it at
  // 14.
  if (Touches(badWrites, firstSector, count) || firstSector + count > failWritesFrom) return EIO;
  const uint64_t bytes = count * static_cast<uint64_t>(bytesPerSector);
  const auto* p = static_cast<const uint8_t*>(buffer);
  const uint64_t at = m_offset + firstSector * static_cast<uint64_t>(bytesPerSector);
  uint64_t done = 0;
  while (done < bytes) {
    const ssize_t n = pwrite(m_fd, p + done, bytes - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? static_cast<uint32_t>(errno) : EIO;
    done += static_cast<uint64_t>(n);
    bytesWritten += static_cast<uint64_t>(n);
  }
  return 0;
}

uint32_t ImageDevice::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                  int32_t bytesPerSector) {
  ++readCalls;
  if (sectorCount < 0 || bytesPerSector <= 0) return EINVAL;
  const uint64_t count = static_cast<uint64_t>(sectorCount);
  if (Touches(badReads, firstSector, count) || firstSector + count > failReadsFrom) return EIO;
  const uint64_t bytes = count * static_cast<uint64_t>(bytesPerSector);
  auto* p = static_cast<uint8_t*>(buffer);
  const uint64_t at = m_offset + firstSector * static_cast<uint64_t>(bytesPerSector);
  uint64_t done = 0;
  while (done < bytes) {
    const ssize_t n = pread(m_fd, p + done, bytes - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before the requested range did, which is reported as EIO
    // rather than read as zeros.
    if (n <= 0) return n < 0 ? static_cast<uint32_t>(errno) : EIO;
    done += static_cast<uint64_t>(n);
  }
  return 0;
}

uint32_t ImageDevice::ZeroSectors(uint64_t firstSector, uint64_t sectorCount,
                                  int32_t bytesPerSector) {
  ++zeroCalls;
  if (sectorCount == 0) return 0;
  if (bytesPerSector <= 0) return EINVAL;
  transfers.push_back({firstSector, sectorCount, true});
  if (Touches(badWrites, firstSector, sectorCount) || firstSector + sectorCount > failWritesFrom) {
    return EIO;
  }
  const off_t at = static_cast<off_t>(m_offset + firstSector * bytesPerSector);
  const off_t len = static_cast<off_t>(sectorCount * bytesPerSector);
  // KEEP_SIZE leaves the file length alone; if punching fails, the base class does the zeroing.
  if (fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, len) == 0) return 0;
  return IDeviceOperateInterface::ZeroSectors(firstSector, sectorCount, bytesPerSector);
}

uint32_t ImageDevice::Flush() {
  const size_t index = flushes.size();
  // Stored even when the flush fails: after three transfers the first flush adds 3, and 0 in
  // failFlushes makes it return EIO.
  flushes.push_back(transfers.size());
  return failFlushes.count(index) != 0 ? EIO : 0;
}

}  // namespace zt::test
