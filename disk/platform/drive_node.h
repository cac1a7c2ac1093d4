// Opening a drive's node: an image file or a block device, and nothing else.
//
// A path that is neither a regular file nor a block device (a FIFO, a
// terminal, a directory) is refused with ENOTBLK without being opened. The
// open is read-write unless readOnly asks otherwise; when the system refuses
// writing (EROFS, EACCES, EPERM), the block device reports itself read-only,
// or the image file's permissions let nobody write it, the node is opened
// read-only instead and says so. exclusive adds O_EXCL on a block device, which
// the kernel grants only while nothing mounts or holds the device.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zt {

struct DriveNode {
  int fd = -1;
  bool readOnly = false;
  bool isBlockDevice = false;
  uint64_t sizeBytes = 0;  // the image file's or the device's size at the open
};

enum class NodeAccess { kShared, kExclusive };

// 0 and *out filled, or an errno and *out untouched.
uint32_t OpenDriveNode(const std::string& path, bool readOnly, NodeAccess access, DriveNode* out);

// The logical sector size of the block device fd (BLKSSZGET). 0 or errno.
uint32_t ReadBlockSectorSize(int fd, int32_t* bytesPerSector);

// The heads and sectors per track the kernel reports for the block device
// fd (HDIO_GETGEO); false, outputs untouched, when it reports none or zeros.
bool ReadBlockGeometry(int fd, int32_t* heads, int32_t* sectorsPerTrack);

// Opens a block device node read-only with O_EXCL, looking again every few
// milliseconds for at most wait while the kernel answers EBUSY (a FUSE
// driver lets go of its device only after its unmount completed). The
// descriptor, or -1 with *error set to the errno of the last try.
int OpenExclusiveWithin(const std::string& node, std::chrono::milliseconds wait, int* error);

// Drops the kernel's block cache of the device fd (BLKFLSBUF), so that no
// stale contents survive a write made through another node. 0 or errno.
uint32_t DropBlockCache(int fd);

// Zeroes bytes at offset of a block device without writing them, by the
// device's own command, which guarantees that the range then reads as
// zeros: a punch (write-zeroes that may deallocate, as a thin or loop
// device does at almost no cost), else BLKZEROOUT. ENOTSUP when neither
// works there.
uint32_t ZeroDeviceRange(int fd, uint64_t offset, uint64_t bytes);
uint32_t ZeroFileRange(int fd, uint64_t offset, uint64_t bytes);

}  // namespace zt
