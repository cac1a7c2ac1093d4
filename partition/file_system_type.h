// File system type codes used throughout the program, and the one table of
// what each file system is: its code, name, the names the volume probe
// gives it, its MBR type bytes, the sizes it can have and where its cluster
// count is bounded.
//
// Every part of the program that maps a file system to something (the
// dialog's and the command line's lists and size limits, the partition
// table writer, the type fit after a format, the format dispatch) reads
// these rows, so a file system is described in one place. What needs code
// rather than numbers (the formatter, the exact cluster-count rule of the
// FAT layout) is bound to the row's code in format/file_system_choice.cpp,
// the layer that knows formatters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zt {

enum FileSystemType : int32_t {
  kFsUnformatted = 1,
  kFsFat16 = 3,
  kFsFat32 = 4,
  kFsNtfs = 5,
  kFsExfat = 6,
  kFsOther = 9,
};

// One file system. Sizes are in sectors of the drive's own sector size.
struct FileSystemDescriptor {
  FileSystemType code;
  // As shown and as chosen: "FAT32". Chosen names are compared exactly.
  const char* name;
  // The names the volume probe reports for a volume of this kind (up to
  // three, null where fewer).
  const char* probeNames[3];
  // The type byte a new partition of this file system gets in the table,
  // and the one a formatted partition whose old type lies outside the FAT
  // and NTFS family is given (0: none).
  uint8_t newPartitionType;
  uint8_t formattedPartitionType;
  // Whether the program formats it, and the partition size from which the
  // file system lists offer it.
  bool formattable;
  uint64_t offerFromSectors;
  // The smallest and largest volume, and the fewest clusters a volume of
  // this kind needs (0: no bound by clusters). The smallest partition size
  // is the larger of minSectors and minClusters clusters of the chosen size.
  uint64_t minSectors;
  uint64_t maxSectors;
  uint64_t minClusters;
  // How many characters of a name given to the formatter are compared,
  // ignoring case, with name (0: the whole name, ignoring case).
  size_t formatNameMatch;
};

// Every file system, in the order the lists offer them.
//
// A further file system is one row here and one formatter bound to its
// code in format/file_system_choice.cpp (kFormatters); nothing else
// changes. Give it a code of its own in FileSystemType, its names, type
// bytes and limits, formattable true and the size from which it is
// offered; the lists, the size checks, the table writer and the format
// dispatch then follow the row.
std::span<const FileSystemDescriptor> FileSystemDescriptors();

// The row of code, or null.
const FileSystemDescriptor* FindFileSystem(int32_t code);
// The row whose name is exactly name, or null.
const FileSystemDescriptor* FindFileSystemNamed(const char* name);
// The row a volume probe name belongs to, or null.
const FileSystemDescriptor* FindProbedFileSystem(const char* probeName);
// The rules a formatter follows for code: its own row when the program
// formats it, else FAT32's, the formatter every other choice falls back to.
const FileSystemDescriptor& FormatRulesFor(int32_t code);

// "Unformatted", "FAT16", "FAT32", "NTFS", "exFAT"; "Other" for any other
// code.
const char* GetFileSystemName(int32_t code);

}  // namespace zt
