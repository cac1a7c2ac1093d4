// The kernel's table of the block devices that have a size, from
// /proc/partitions: name, device number and size of every disk and
// partition in one read. It is how the volume list learns the names of
// mounted devices and which loop devices could be bound to a listed image
// without opening the sysfs folder of every device of the machine.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

struct KernelBlockDevice {
  std::string name;  // "sda1", "loop3", "cciss/c0d0"
  dev_t dev = 0;
  uint64_t sizeBytes = 0;  // the table counts 1 KiB blocks: rounded down to one
};

// Parses the text of /proc/partitions (its heading and blank lines are
// skipped, as is any line that is not "major minor blocks name").
std::vector<KernelBlockDevice> ParseKernelBlockTable(const std::string& text);

// The current table (or the fixture); empty when unreadable.
std::vector<KernelBlockDevice> ReadKernelBlockTable();

// Test hook: read the table from this file; an empty path restores the
// default.
void SetKernelBlockTablePathForTest(const std::string& path);

// "loop7": a whole loop device (not one of its partitions, "loop7p1").
bool IsWholeLoopName(const std::string& name);

}  // namespace zt
