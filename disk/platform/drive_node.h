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

}  // namespace zt
