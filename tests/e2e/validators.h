// The external judges of what the program wrote: sfdisk's dump of the
// table, and fsck.fat / ntfsfix / ntfsinfo on a copy of one volume.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_tool.h"

namespace zt::testing {

struct DumpedPartition {
  uint64_t start = 0;
  uint64_t size = 0;
  int type = 0;
};

// The partitions of sfdisk -d, extended containers included.
// The numbers are the table's own, in the disk's sectors whatever their size.
inline std::vector<DumpedPartition> SfdiskDump(const std::string& image) {
  std::string out;
  RunTool({"sfdisk", "-d", image}, "", &out);
  std::vector<DumpedPartition> parts;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t s = line.find("start=");
    const size_t z = line.find("size=");
    const size_t t = line.find("type=");
    if (s == std::string::npos || z == std::string::npos || t == std::string::npos) continue;
    DumpedPartition p;
    p.start = std::stoull(line.substr(s + 6));
    p.size = std::stoull(line.substr(z + 5));
    p.type = std::stoi(line.substr(t + 5), nullptr, 16);
    parts.push_back(p);
  }
  return parts;
}

// Copies sectors [start, start + count) of image into out (sparse).
inline bool ExtractVolume(const std::string& image, uint64_t start, uint64_t count,
                          int bytesPerSector, const std::string& out) {
  return RunTool({"dd", "if=" + image, "of=" + out, "bs=" + std::to_string(bytesPerSector),
                  "skip=" + std::to_string(start), "count=" + std::to_string(count), "conv=sparse",
                  "status=none"}) == 0;
}

// 0 when the volume copy passes the checker of its file system; *report
// holds the checker's words.
inline int CheckFat(const std::string& volume, std::string* report) {
  std::string out, err;
  int rc = RunTool({"fsck.fat", "-n", volume}, "", &out, &err);
  *report = out + err;
  return rc;
}

inline int CheckNtfs(const std::string& volume, std::string* report) {
  std::string out, err;
  int rc = RunTool({"ntfsfix", "-n", volume}, "", &out, &err);
  *report = out + err;
  if (rc != 0) return rc;
  rc = RunTool({"ntfsinfo", "-m", volume}, "", &out, &err);
  *report += out + err;
  return rc;
}

}  // namespace zt::testing
