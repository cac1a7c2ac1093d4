// The external judges of what our code wrote: sfdisk's view of a partition
// table, and fsck.fat / ntfsfix / ntfsinfo on a copy of one volume. These
// are programs we did not write, so a table or volume they accept is one
// other systems will read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt::test {

struct ToolPartition {
  int number = 0;
  uint64_t start = 0;
  uint64_t size = 0;
  uint8_t type = 0;
  bool boot = false;
};

// The partitions of `sfdisk -d` (extended containers included), in the
// table's own numbers; false when sfdisk fails. sfdisk reads an image file
// in 512-byte sectors.
bool SfdiskDump(const std::string& image, std::vector<ToolPartition>* out);
// The same, empty when sfdisk fails.
std::vector<ToolPartition> SfdiskDump(const std::string& image);
// Writes a table with sfdisk from a script (without asking the kernel to
// reread anything); true on success.
bool SfdiskWrite(const std::string& image, const std::string& script);

// Copies bytes [offset, offset + length) of src into a new sparse file dst;
// holes of the source stay holes.
bool ExtractRegion(const std::string& src, uint64_t offset, uint64_t length,
                   const std::string& dst);
// The same in sectors: sectors [start, start + count) of image.
bool ExtractVolume(const std::string& image, uint64_t start, uint64_t count, int bytesPerSector,
                   const std::string& dst);

// fsck.fat -n -v on a whole file: true when it exits 0 and prints no line
// with "warning", "error" or "differ" (any case); *report gets the output.
bool FsckFatClean(const std::string& image, std::string* report);
// fsck.fat -n: its exit status; *report holds its words.
int CheckFat(const std::string& volume, std::string* report);
// ntfsfix -n, then ntfsinfo -m: the first non-zero exit status (0 when both
// pass); *report holds their words.
int CheckNtfs(const std::string& volume, std::string* report);

// True when the ntfs-3g command-line tools are installed.
bool HaveNtfsTools();

}  // namespace zt::test
