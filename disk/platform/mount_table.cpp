/*
 * Turns mountinfo text into entries, line by line. Whitespace splits a line into fields first and
 * the escapes are decoded afterwards, so that a space inside a mount point cannot shift the
 * fields. Lines that lack a needed part are skipped, not reported.
 */
#include "disk/platform/mount_table.h"

#include <fstream>
#include <sstream>

#include "disk/platform/device_number.h"

namespace zt {
namespace {

std::string& MountInfoPath() {
  static std::string path;
  return path;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string DecodeMountField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // Three octal digits make one byte: \040 gives 0*64 + 4*8 + 0 = 32, a space.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::istream& in) {
  std::vector<MountEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mountpoint options [optional...] - fstype source superopts
    std::istringstream fields(line);
    std::string id, parent, devText, root, mountPoint, options;
    if (!(fields >> id >> parent >> devText >> root >> mountPoint >> options)) continue;
    std::string word;
    bool separator = false;
    // The number of optional fields varies and may be zero, so the type and source can be found
    // only by the lone "-" before them.
    while (fields >> word) {
      if (word == "-") {
        separator = true;
        break;
      }
    }
    if (!separator) continue;
    MountEntry e;
    fields >> e.fsType >> e.source;
    if (!ParseDevNumber(devText, &e.dev)) continue;
    e.root = DecodeMountField(root);
    e.mountPoint = DecodeMountField(mountPoint);
    e.source = DecodeMountField(e.source);
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<MountEntry> ReadMountTable() {
  const std::string& fixture = MountInfoPath();
  std::ifstream in(fixture.empty() ? "/proc/self/mountinfo" : fixture);
  // An empty result can thus mean an unreadable table as well as one with no usable line.
  if (!in) return {};
  return ParseMountInfo(in);
}

void SetMountInfoPathForTest(const std::string& path) { MountInfoPath() = path; }

}  // namespace zt
