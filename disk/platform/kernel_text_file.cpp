/*
 * Collects kernel-made text in local storage and hands it over only after reading has succeeded,
 * so a failure leaves the caller's string alone. One reader loops until end of file; the other
 * stops after its first completed read.
 */
#include "disk/platform/kernel_text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zt {

bool ReadKernelTextFile(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read loses no data, so the same read is repeated.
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

bool ReadKernelAttribute(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n < 0) return false;
  out->assign(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace zt
