#include "disk/platform/fd_transfer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace zt {
namespace {

// pread/pwrite never move more than this in one call on Linux; asking for
// more only makes the kernel shorten the transfer.
constexpr uint64_t kMaxSyscallBytes = 0x7ffff000;

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

}  // namespace

TransferCalls& ActiveTransferCalls() {
  static TransferCalls calls = {&::pread, &::pwrite};
  return calls;
}

void ResetTransferCalls() { ActiveTransferCalls() = {&::pread, &::pwrite}; }

uint32_t SectorRangeToBytes(uint64_t firstSector, int64_t sectorCount, int32_t bytesPerSector,
                            uint64_t* offset, uint64_t* byteCount) {
  if (bytesPerSector <= 0 || sectorCount < 0) return EINVAL;
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector);
  const uint64_t count = static_cast<uint64_t>(sectorCount);
  if (firstSector > kMaxOffset / bps) return EOVERFLOW;
  if (count > kMaxOffset / bps) return EOVERFLOW;
  *offset = firstSector * bps;
  *byteCount = count * bps;
  if (*byteCount > kMaxOffset - *offset) return EOVERFLOW;
  return 0;
}

namespace {

// Moves bytes at offset with call(done, ask, at), one system call each, going
// on after a short transfer or EINTR. 0, EIO when a call moves nothing, or
// the errno of the failed call.
template <typename Call>
uint32_t TransferWhole(Call call, uint64_t bytes, uint64_t offset) {
  uint64_t done = 0;
  while (done < bytes) {
    const uint64_t left = bytes - done;
    const size_t ask = static_cast<size_t>(left < kMaxSyscallBytes ? left : kMaxSyscallBytes);
    const ssize_t n = call(done, ask, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return static_cast<uint32_t>(errno);
    }
    if (n == 0) return EIO;
    done += static_cast<uint64_t>(n);
  }
  return 0;
}

}  // namespace

uint32_t ReadAt(int fd, void* buffer, uint64_t byteCount, uint64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  return TransferWhole([&](uint64_t done, size_t ask,
                           off_t at) { return ActiveTransferCalls().pread(fd, p + done, ask, at); },
                       byteCount, offset);
}

uint32_t WriteAt(int fd, const void* buffer, uint64_t byteCount, uint64_t offset,
                 uint64_t pieceBytes, uint64_t deviceBytes) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  if (pieceBytes == 0 || pieceBytes > kMaxSyscallBytes) pieceBytes = kMaxSyscallBytes;
  while (byteCount > 0) {
    uint64_t piece = byteCount < pieceBytes ? byteCount : pieceBytes;
    if (deviceBytes != 0) {
      if (offset >= deviceBytes) return ENOSPC;
      if (piece > deviceBytes - offset) piece = deviceBytes - offset;
    }
    // A short write continues with the rest of the same piece before the
    // next piece starts, so requests never exceed the piece size.
    const uint32_t rc =
        TransferWhole([&](uint64_t done, size_t ask,
                          off_t at) { return ActiveTransferCalls().pwrite(fd, p + done, ask, at); },
                      piece, offset);
    if (rc != 0) return rc;
    p += piece;
    offset += piece;
    byteCount -= piece;
  }
  return 0;
}

uint64_t HoleBytesAt(int fd, uint64_t offset, uint64_t byteCount, uint64_t fileBytes) {
  if (offset >= fileBytes || offset > kMaxOffset) return 0;
  const uint64_t limit = byteCount < fileBytes - offset ? byteCount : fileBytes - offset;
  const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) {
    // ENXIO: no data from offset to the end of the file, so all of it is a
    // hole. Any other error (EINVAL where SEEK_DATA is unsupported) says
    // nothing about the bytes.
    return errno == ENXIO ? limit : 0;
  }
  const uint64_t next = static_cast<uint64_t>(data);
  if (next <= offset) return 0;
  return next - offset < limit ? next - offset : limit;
}

uint64_t DataBytesAt(int fd, uint64_t offset, uint64_t byteCount, uint64_t fileBytes) {
  if (offset >= fileBytes || offset > kMaxOffset) return 0;
  const uint64_t limit = byteCount < fileBytes - offset ? byteCount : fileBytes - offset;
  const off_t hole = lseek(fd, static_cast<off_t>(offset), SEEK_HOLE);
  if (hole < 0) return limit;
  const uint64_t next = static_cast<uint64_t>(hole);
  if (next <= offset) return 0;
  return next - offset < limit ? next - offset : limit;
}

}  // namespace zt
