#include "partition/format_size.h"

#include <cstdio>

namespace zt {

std::string FormatSize(int64_t n) {
  char text[64];
  constexpr int64_t kKB = int64_t{1} << 10;
  constexpr int64_t kMB = int64_t{1} << 20;
  constexpr int64_t kGB = int64_t{1} << 30;
  constexpr int64_t kTB = int64_t{1} << 40;
  const double d = static_cast<double>(n);
  if (n >= kTB) {
    std::snprintf(text, sizeof text, "%.2f TB", d / 1099511627776.0);
  } else if (n >= kGB) {
    std::snprintf(text, sizeof text, "%.2f GB", d / 1073741824.0);
  } else if (n >= kMB) {
    std::snprintf(text, sizeof text, "%.2f MB", d / 1048576.0);
  } else if (n >= kKB) {
    std::snprintf(text, sizeof text, "%.2f KB", d / 1024.0);
  } else {
    // Below 1 KiB (negative counts included) the low 32 bits are shown as is.
    std::snprintf(text, sizeof text, "%d Bytes", static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  return text;
}

}  // namespace zt
