// Whole-buffer transfers on a file descriptor at an absolute byte offset.
//
// Every sector transfer of the program ends here. Interrupted calls are
// retried, short transfers are continued, and a call that moves no bytes
// ends the transfer with EIO, so reading past the end of an image never
// loops. The result is 0 or an errno; bytes already moved stay moved.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace zt {

// The system calls behind the loops. Tests replace them to watch the piece
// sizes or to inject short transfers and failures.
struct TransferCalls {
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
};
TransferCalls& ActiveTransferCalls();
// Restores ::pread and ::pwrite.
void ResetTransferCalls();

// Reads byteCount bytes as one request, continued after a short read.
uint32_t ReadAt(int fd, void* buffer, uint64_t byteCount, uint64_t offset);

// Writes byteCount bytes in requests of at most pieceBytes each. When
// deviceBytes is nonzero, nothing is written at or past that size: the part
// that fits is written and the call then answers ENOSPC, as a block device
// does, so an image file never grows under a write.
uint32_t WriteAt(int fd, const void* buffer, uint64_t byteCount, uint64_t offset,
                 uint64_t pieceBytes, uint64_t deviceBytes);

// firstSector * bytesPerSector and sectorCount * bytesPerSector as byte
// values that fit an off_t; EINVAL for a negative count or a nonpositive
// sector size, EOVERFLOW when the range does not fit.
uint32_t SectorRangeToBytes(uint64_t firstSector, int64_t sectorCount, int32_t bytesPerSector,
                            uint64_t* offset, uint64_t* byteCount);

// How many of the byteCount bytes from offset the file system of a regular
// file reports as a hole (SEEK_DATA), so that they read as zeros without
// touching the medium. Counted only up to fileBytes: past the end of the
// file nothing is readable, so nothing there counts as a hole. 0 when the
// byte at offset holds data or the file system cannot tell; block devices
// report no holes.
uint64_t HoleBytesAt(int fd, uint64_t offset, uint64_t byteCount, uint64_t fileBytes);

// How many of the byteCount bytes from offset come before the next hole
// (SEEK_HOLE), bounded by fileBytes: the data extent a reader can take in
// one go. byteCount when the file system cannot tell (all data).
uint64_t DataBytesAt(int fd, uint64_t offset, uint64_t byteCount, uint64_t fileBytes);

}  // namespace zt
