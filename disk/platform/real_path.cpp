/*
 * Wraps realpath, copying the buffer it allocates into a string and freeing it before returning.
 */
#include "disk/platform/real_path.h"

#include <cstdlib>

namespace zt {

std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string resolved(real);
  free(real);
  return resolved;
}

}  // namespace zt
