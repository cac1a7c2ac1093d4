/*
 * Turns one statvfs answer into byte totals and writes the outputs only once both figures have
 * passed the check.
 */
#include "disk/platform/file_system_space.h"

#include <sys/statvfs.h>

namespace zt {

bool MountedFileSystemSpace(const std::string& mountPoint, uint64_t* totalBytes,
                            uint64_t* freeBytes) {
  struct statvfs sv {};
  if (statvfs(mountPoint.c_str(), &sv) != 0) return false;
  // Block counts are in units of f_frsize, not f_bsize.
  const uint64_t total = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
  const uint64_t free = static_cast<uint64_t>(sv.f_bfree) * sv.f_frsize;
  if (free > total) return false;
  *totalBytes = total;
  *freeBytes = free;
  return true;
}

}  // namespace zt
