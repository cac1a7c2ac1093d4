#include "disk/platform/kernel_text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zt {

bool ReadKernelTextFile(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A sysfs attribute is at most a page and comes in one read; a /proc
  // table may take several.
  std::string text;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (ok) *out = std::move(text);
  return ok;
}

}  // namespace zt
