// The size and free space of a mounted file system, as the kernel counts
// them (statvfs: all blocks, and free blocks including those kept for root).
#pragma once

#include <cstdint>
#include <string>

namespace zt {

// false when nothing answers at mountPoint or the kernel's figures are
// inconsistent (more free than total); the outputs are then untouched.
bool MountedFileSystemSpace(const std::string& mountPoint, uint64_t* totalBytes,
                            uint64_t* freeBytes);

}  // namespace zt
