// The block devices of a medium that show some of a range of its bytes and
// are in use.
//
// A loop device can be set up over any part of an image, not only over a
// partition or the whole file: one at an offset inside a partition, or over
// unallocated space, shows those bytes as well, and a file system mounted
// there would be written under by a format or a create given another path
// of the medium. The busy checks of the volume itself (volume_control.h) and
// of the partitions a new table renumbers (kernel_partition_sync.h) look
// only at devices that start where the volume or the table does; this looks
// at every device of the medium that meets the range.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

// The devices of drivePath's medium (medium_paths.h), their kernel
// partitions among them, that show some of bytes firstByte..lastByte of the
// drive and are in use: mounted, or held exclusively (swap, device mapper,
// another program). One line each, "/dev/loop4 (mounted at /mnt/x)" or
// "/dev/loop4 (in use)". The drive itself and the devices in own (those the
// caller holds) are not looked at; nor is the claim of a whole device with
// partitions, which its partitions' own claims stand for.
std::vector<std::string> BusyDevicesOverRange(const std::string& drivePath, uint64_t firstByte,
                                              uint64_t lastByte, const std::vector<dev_t>& own);

}  // namespace zt
