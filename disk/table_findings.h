// What reading a disk's partition table found wrong, and which sectors the
// table claims without being trusted about them.
//
// A table with any finding is not fully trusted: the program never writes a
// table to such a disk (the rewrite would drop what the reader could not
// describe), and no sector of an untrusted span is ever offered as free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

// Sectors first..last (inclusive) of the disk.
struct SectorSpan {
  uint64_t first = 0;
  uint64_t last = 0;
};

struct TableFindings {
  // One line per finding, in reading order, without the drive's path.
  std::vector<std::string> problems;
  // Sorted by first sector; they may overlap each other.
  std::vector<SectorSpan> untrusted;
  // Another program held the drive's lock all the while the table was read
  // again: the problems may be those of a table it is writing. Such a table
  // is not trusted either, but it is not called damaged.
  bool busy = false;

  bool IsTrusted() const { return problems.empty(); }
  // Whether sectors first..last meet no untrusted span.
  bool IsRangeTrusted(uint64_t first, uint64_t last) const;
};

// "disk N (path)" for messages, N the number a user sees
// (ShownDiskNumber); the path is left out when empty.
std::string DiskNameForMessages(int32_t diskNumber, const std::string& path);

// Why a create on a disk with this first finding is refused.
std::string DamagedTableText(const std::string& diskName, const std::string& firstProblem);

// The one finding of a table another program is writing.
inline constexpr const char* kTableBeingWrittenText =
    "the partition table is being written by another program";

}  // namespace zt
