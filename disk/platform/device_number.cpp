/*
 * Converts device numbers to and from decimal text: major 8, minor 17 is "8:17".
 */
#include "disk/platform/device_number.h"

#include <sys/sysmacros.h>

#include <cstdio>

namespace zt {

bool ParseDevNumber(const std::string& text, dev_t* out) {
  unsigned maj = 0, min = 0;
  // Both numbers must convert before out is written.
  if (std::sscanf(text.c_str(), "%u:%u", &maj, &min) != 2) return false;
  *out = makedev(maj, min);
  return true;
}

std::string FormatDevNumber(dev_t dev) {
  return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

}  // namespace zt
