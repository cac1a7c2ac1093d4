// Asking the kernel to start reading ranges of a drive before they are
// needed. On a block device whose cache starts cold (the kernel drops it
// when the last opener closes), every read that misses waits for the
// device; ranges announced together are fetched in one batch instead, and
// the reads that follow find them in the cache. Only a hint: nothing fails.
#pragma once

#include <cstdint>

namespace zt {

void ReadAhead(int fd, uint64_t offset, uint64_t bytes);

}  // namespace zt
