// Gives a formatted partition's table entry a type byte that says what the
// partition now holds, when the byte it has says something else.
//
// Windows, cameras and TVs mount the FAT and NTFS family of type bytes by
// the volume's contents and ignore every other type; a Linux or swap entry
// formatted to FAT32 would be a stick nobody sees. A type of that family is
// kept as it is. Only the one byte changes: the sector that holds the entry
// (the MBR for a primary, the partition's own EBR for a logical) is written
// back with every other byte as it was read.
#pragma once

#include <cstdint>

#include "disk/partition_layout_record.h"

namespace zt {

class IDeviceOperateInterface;

// 0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E.
bool IsFatOrNtfsPartitionType(uint8_t type);

// Sets the type byte of the entry that describes record to type, unless the
// entry's type is already of the FAT and NTFS family. The entry must still
// describe record (same start and length). 0 with *changed telling whether
// a byte was written; EINVAL when no entry describes record; otherwise the
// errno of the read or write. Nothing is flushed here.
uint32_t FitPartitionTypeByte(IDeviceOperateInterface& disk, int32_t bytesPerSector,
                              const PartitionLayoutRecord& record, uint8_t type, bool* changed);

}  // namespace zt
