// The kernel's "major:minor" spelling of a device number, as sysfs dev files
// and mountinfo write it.
#pragma once

#include <sys/types.h>

#include <string>

namespace zt {

// Parses "8:17" into a dev_t; false (out untouched) for anything else.
bool ParseDevNumber(const std::string& text, dev_t* out);

// "8:17".
std::string FormatDevNumber(dev_t dev);

}  // namespace zt
