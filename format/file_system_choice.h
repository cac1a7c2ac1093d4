// How a file system name chosen by the user selects a formatter. Only the
// first four characters are compared with "NTFS", without regard to case, so
// "ntfs" and "NTFS5" are NTFS too. Every other name formats FAT: "FAT16" and
// "FAT12" (any case) give those types, "exFAT" (any case) formats exFAT, every
// other name, "FAT32" and "FAT" included, gives FAT32.
#pragma once

#include <cstdint>

namespace zt {

bool IsNtfsName(const char* fileSystemName);
bool IsExfatName(const char* fileSystemName);

// 2 (FAT12), 3 (FAT16) or 4 (FAT32) for a name that is not NTFS.
uint32_t FatTypeForName(const char* fileSystemName);

// The MBR type byte for a partition the name formats: 0x07 NTFS and exFAT,
// 0x01 FAT12, 0x0E FAT16, 0x0C FAT32.
uint8_t PartitionTypeForName(const char* fileSystemName);

}  // namespace zt
