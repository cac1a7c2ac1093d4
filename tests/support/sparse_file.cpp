#include "tests/support/sparse_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace zt::test {

bool MakeSparseFile(const std::string& path, uint64_t bytes) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  close(fd);
  return ok;
}

}  // namespace zt::test
