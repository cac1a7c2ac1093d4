/*
 * Loads the kernel's partition list as text and splits it into lines of three numbers and a name.
 * ReadKernelBlockTable chooses the path and hands the text to the parser, which touches no file
 * itself. The path override is one string shared by the whole process.
 */
#include "disk/platform/kernel_block_table.h"

#include <sys/sysmacros.h>

#include <cctype>
#include <cstdlib>

#include "disk/platform/kernel_text_file.h"

namespace zt {
namespace {

std::string& FixturePath() {
  static std::string path;
  return path;
}

// One unsigned decimal field at *pos, blanks before it skipped.
bool NextNumber(const std::string& line, size_t* pos, uint64_t* out) {
  while (*pos < line.size() && (line[*pos] == ' ' || line[*pos] == '\t')) ++*pos;
  const size_t begin = *pos;
  uint64_t v = 0;
  while (*pos < line.size() && std::isdigit(static_cast<unsigned char>(line[*pos]))) {
    v = v * 10 + static_cast<uint64_t>(line[*pos] - '0');
    ++*pos;
  }
  // A field without digits fails, which is how the heading "major minor  #blocks  name" drops out
  // at its first word.
  if (*pos == begin) return false;
  *out = v;
  return true;
}

}  // namespace

std::vector<KernelBlockDevice> ParseKernelBlockTable(const std::string& text) {
  std::vector<KernelBlockDevice> devices;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // For a last line without a newline this is text.size() + 1, which also ends the loop.
    start = end + 1;
    size_t pos = 0;
    uint64_t major = 0, minor = 0, blocks = 0;
    if (!NextNumber(line, &pos, &major) || !NextNumber(line, &pos, &minor) ||
        !NextNumber(line, &pos, &blocks))
      continue;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::string name = line.substr(pos);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    if (name.empty()) continue;
    KernelBlockDevice d;
    d.name = std::move(name);
    d.dev = makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor));
    // A count of 8 in the table becomes 8192 bytes.
    d.sizeBytes = blocks * 1024;
    devices.push_back(std::move(d));
  }
  return devices;
}

std::vector<KernelBlockDevice> ReadKernelBlockTable() {
  std::string text;
  if (!ReadKernelTextFile(FixturePath().empty() ? "/proc/partitions" : FixturePath(), &text))
    return {};
  return ParseKernelBlockTable(text);
}

void SetKernelBlockTablePathForTest(const std::string& path) { FixturePath() = path; }

bool IsWholeLoopName(const std::string& name) {
  // A bare "loop" has no number and fails here; "loop7p1" fails in the loop below at its 'p'.
  if (name.size() <= 4 || name.compare(0, 4, "loop") != 0) return false;
  for (size_t i = 4; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace zt
