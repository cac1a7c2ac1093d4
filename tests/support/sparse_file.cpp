/*
 * Makes and measures sparse files through plain POSIX calls and reports failure by value: false,
 * UINT64_MAX, or zeros from ImageHead for whatever it could not read.
 */
#include "tests/support/sparse_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace zt::test {

bool MakeSparseFile(const std::string& path, uint64_t bytes) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  close(fd);
  return ok;
}

uint64_t AllocatedBytes(const std::string& path) {
  struct stat st {};
  // st_blocks counts 512-byte units on Linux whatever the file system's block size, so 8 blocks
  // are 4096 bytes.
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : UINT64_MAX;
}

std::string ImageHead(const std::string& path, size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string s(bytes, '\0');
  in.read(s.data(), static_cast<std::streamsize>(bytes));
  return s;
}

}  // namespace zt::test
