// The mounts of this process's mount namespace, parsed from mountinfo.
//
// Each entry names the device (major:minor), the mount point (octal escapes
// such as \040 decoded) and the source. The path read is /proc/self/mountinfo
// unless a test names a fixture file instead.
#pragma once

#include <sys/types.h>

#include <istream>
#include <string>
#include <vector>

namespace zt {

struct MountEntry {
  dev_t dev = 0;
  std::string root;        // the mounted subtree of the file system, "/" for all of it
  std::string mountPoint;  // decoded
  std::string fsType;
  std::string source;
};

std::vector<MountEntry> ParseMountInfo(std::istream& in);
// Reads the current mount table (or the fixture); empty when unreadable.
std::vector<MountEntry> ReadMountTable();

// Test hook: read mounts from this file; an empty path restores the default.
void SetMountInfoPathForTest(const std::string& path);

// Decodes the octal escapes mountinfo uses for space, tab, newline and '\'.
std::string DecodeMountField(const std::string& field);

}  // namespace zt
