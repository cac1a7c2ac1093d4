// What the main window keeps for one partition or gap of the disk list: the
// row's user data, which decides the operations it offers, and the figures
// of its disk bar block.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

class IPartitionManagerItemInterface;
struct DiskListColumns;

// "unallocated" for a gap, "system" for the partition that holds the running
// system, "boot" for an active one, "allocated" for every other partition.
// Only "allocated" rows can be formatted and only "unallocated" rows receive
// a new partition.
const char* RowUserData(IPartitionManagerItemInterface& item);

inline constexpr const char* kRowUnallocated = "unallocated";
inline constexpr const char* kRowAllocated = "allocated";
// A gap of a disk whose partition table is not fully trusted: no partition
// may be created there, so it offers nothing.
inline constexpr const char* kRowUntrustedGap = "untrusted";

// The numbers a partition block draws. When the smaller of used and free
// exceeds 1 GiB they are whole GiB, otherwise whole MiB, so the bar never
// overflows 32 bits and small partitions still show their use.
struct BlockFigures {
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t free = 0;
};
BlockFigures BlockFiguresOf(uint64_t capacityBytes, uint64_t usedBytes, uint64_t freeBytes);

// The block's text: "Unallocated " and the capacity for a gap, else the
// partition column, "(", the file system, ") " and the capacity, from the
// item's disk list columns (DiskListColumnsOf), made once for the row and
// the block.
std::string BlockText(IPartitionManagerItemInterface& item, const DiskListColumns& columns);

}  // namespace zt
