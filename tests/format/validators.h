// Runs the external FAT tools (fsck.fat, mtools, blkid) on test images and
// judges their output. The tools are programs we did not write, so a volume
// they accept is a volume other systems will read.
#pragma once

#include <cstdint>
#include <string>

namespace zt::test {

struct CommandResult {
  int status = -1;     // exit code, -1 when the command could not run
  std::string output;  // stdout and stderr together
};

CommandResult RunCommand(const std::string& command);
bool HaveTool(const std::string& name);
std::string Quote(const std::string& s);

// fsck.fat -n -v on a whole file: true when it exits 0 and prints no line
// with "warning", "error" or "differ" (any case); *report gets the output.
bool FsckFatClean(const std::string& image, std::string* report);

// Copies bytes [offset, offset + length) of src into a new sparse file dst.
bool ExtractRegion(const std::string& src, uint64_t offset, uint64_t length,
                   const std::string& dst);

}  // namespace zt::test
