/*
 * Turns a partition item into the row tag, block figures and block text that the main window
 * shows.
 */
#include "ui/main_frame/disk_row_data.h"

#include "app/disk_list_text.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

const char* RowUserData(IPartitionManagerItemInterface& item) {
  // The order ranks the answers: a system partition that is also active gives "system", not
  // "boot".
  if (item.IsFree()) return kRowUnallocated;
  if (item.IsSystem()) return "system";
  if (item.IsActive()) return "boot";
  return kRowAllocated;
}

BlockFigures BlockFiguresOf(uint64_t capacityBytes, uint64_t usedBytes, uint64_t freeBytes) {
  constexpr uint64_t kGiB = 1073741824;
  const uint64_t smaller = usedBytes < freeBytes ? usedBytes : freeBytes;
  // One shift serves all three figures: 100 GiB with 40 GiB used gives 100, 40 and 60, but with
  // 512 MiB used 102400, 512 and 101888.
  const unsigned shift = smaller > kGiB ? 30 : 20;
  BlockFigures f;
  f.capacity = static_cast<uint32_t>(capacityBytes >> shift);
  f.used = static_cast<uint32_t>(usedBytes >> shift);
  f.free = static_cast<uint32_t>(freeBytes >> shift);
  return f;
}

std::string BlockText(IPartitionManagerItemInterface& item, const DiskListColumns& c) {
  if (item.IsFree()) return "Unallocated " + c.capacity;
  std::string text;
  // The 3 covers "(" and ") ".
  text.reserve(c.partition.size() + c.fileSystem.size() + c.capacity.size() + 3);
  text += c.partition;
  text += '(';
  text += c.fileSystem;
  text += ") ";
  text += c.capacity;
  return text;
}

}  // namespace zt
