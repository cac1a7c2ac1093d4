/*
 * Hands a byte range to posix_fadvise and ignores the result.
 */
#include "disk/platform/read_ahead.h"

#include <fcntl.h>

namespace zt {

void ReadAhead(int fd, uint64_t offset, uint64_t bytes) {
  // posix_fadvise takes a length of 0 as "to the end of the file", so an empty range must stop
  // here.
  if (fd < 0 || bytes == 0) return;
  posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
}

}  // namespace zt
