// How a file system the user chose is formatted: the formatter bound to
// each formattable row of the file system table (partition/file_system_type.h)
// and the rule its volume's cluster count must meet, and how the name given
// to the format selects the row.
//
// A name selects the formattable row it matches (NTFS by its first four
// characters, ignoring case, so "ntfs" and "NTFS5" are NTFS too; every other
// row by its whole name, ignoring case); every other name formats FAT:
// "FAT16" and "FAT12" (any case) give those FAT types, every other name,
// "FAT32" and "FAT" included, gives FAT32.
#pragma once

#include <cstdint>

#include "format/format_failure.h"
#include "format/format_progress.h"
#include "partition/file_system_type.h"

namespace zt {

class IPartitionManagerItemInterface;

// One format, as CFormat hands it to the formatter of a row.
struct FormatJob {
  IPartitionManagerItemInterface* partition = nullptr;  // not null
  const char* fileSystemName = nullptr;                 // as chosen
  const char* volumeLabel = nullptr;                    // may be null
  int32_t sectorsPerCluster = 0;
  FormatProgress progress;
  FormatPhaseReport phase;
  FormatFailure* failure = nullptr;  // not null
};

// The code part of a file system: bound to a row's code.
struct FileSystemFormatter {
  FileSystemType code;
  // Writes the volume; 0 or a negative code of the error table.
  int32_t (*format)(const FormatJob& job);
  // Whether a volume of volumeSectors with clusters of sectorsPerCluster
  // has a cluster count the file system can hold; null: every count.
  bool (*clusterCountWorks)(uint64_t volumeSectors, uint32_t sectorsPerCluster,
                            uint32_t bytesPerSector);
  // The result of a format without a partition.
  int32_t noPartitionResult;
};

// The formatter of code's format rules (FormatRulesFor).
const FileSystemFormatter& FormatterFor(int32_t code);

// The row a name given to the format selects (see above).
const FileSystemDescriptor& FileSystemForFormatName(const char* fileSystemName);

bool IsNtfsName(const char* fileSystemName);
bool IsExfatName(const char* fileSystemName);

// 2 (FAT12), 3 (FAT16) or 4 (FAT32) for a name that is not NTFS.
uint32_t FatTypeForName(const char* fileSystemName);

// The MBR type byte for a partition the name formats: 0x07 NTFS and exFAT,
// 0x01 FAT12, 0x0E FAT16, 0x0C FAT32.
uint8_t PartitionTypeForName(const char* fileSystemName);

}  // namespace zt
