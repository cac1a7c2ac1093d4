// Reading the small text files the kernel makes up on each read (sysfs
// attributes, /proc tables): one open, reads until the end, one close, no
// stream buffers. Listing a machine with hundreds of block devices reads a
// few of them per device it looks at, so each read is kept to its system
// calls.
#pragma once

#include <string>

namespace zt {

// The whole file into *out. false (out untouched) when it cannot be opened
// or read.
bool ReadKernelTextFile(const std::string& path, std::string* out);

// A sysfs attribute: the kernel hands its whole text (at most a page) to
// the first read, so one read is all it takes. false (out untouched) when it
// cannot be opened or read.
bool ReadKernelAttribute(const std::string& path, std::string* out);

}  // namespace zt
