// The builders of the disk bar: one disk block (a CHorizontalLayoutOptionUI
// of the group "diskoption") per disk, holding a header and one partition
// block per partition or gap. Header and partition blocks take their
// indexes from one process-wide counter in the order of the disk list's
// rows (a block made later reserves its index then), so block i stands for
// disk list row i; the group is kept in index order.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/horizontal_layout_option_ui.h"

namespace zt {

// Before the bar is rebuilt: the next block gets index 0.
void ResetBlockCounter();
// The index the next block gets.
int GetBlockCounter();
// Takes the next index for a block that is made later (DeferPartitionBlocks).
int ReserveBlockIndex();

// Makes `block` (a disk-level block already in the bar and in its group) a
// disk header: next index, inset 4, the header's selected image, and a
// 90-pixel column with `text` as markup ("Disk %d{n}%s{n}%s").
void BuildDiskHeader(CHorizontalLayoutOptionUI* block, std::string_view text);

// Adds a partition block to the disk block `diskBlock`: next index, the
// block images (the boot flag picks the selected image), a context menu,
// `text` above a usage bar of `used` out of `capacity` (one unit
// of the caller's choice), and the disk block's group. The text is plain,
// elided at the block's width, and is the block's tooltip too. `freeSpace` and
// `primary` are not shown. Returns the new block, or null when it cannot be
// added.
CHorizontalLayoutOptionUI* AddPartitionBlock(CHorizontalLayoutOptionUI* diskBlock,
                                             std::string_view text, std::uint32_t capacity,
                                             std::uint32_t used, std::uint32_t freeSpace, bool boot,
                                             bool primary);

// The same block (without the unshown figures) whose text and usage bar are
// made when the block is first placed inside the window: a bar of many
// disks builds only the rows it shows.
CHorizontalLayoutOptionUI* AddDeferredPartitionBlock(CHorizontalLayoutOptionUI* diskBlock,
                                                     std::string_view text, std::uint32_t capacity,
                                                     std::uint32_t used, bool boot);

// What a partition block of a disk shows, kept until the block is made. The
// text is made only then: most blocks of a bar of many disks are never made,
// and their texts would be most of what the block descriptions hold.
struct PartitionBlockSpec {
  std::function<std::string()> text;
  std::uint32_t capacity = 0;
  std::uint32_t used = 0;
  bool boot = false;
  std::uint64_t sizeShare = 0;  // the block's share of the disk's width
  int index = 0;                // from ReserveBlockIndex
};

// Gives the disk block `diskBlock` its partition blocks (as
// AddDeferredPartitionBlock makes them, with the reserved indexes) when it
// is first placed inside the window: a bar of many disks makes blocks only
// for the disks it shows. The blocks then take the disk block's owner list,
// the group is kept in block-index order, and the block of the owner list's
// selected row is selected.
void DeferPartitionBlocks(CHorizontalLayoutOptionUI* diskBlock,
                          std::vector<PartitionBlockSpec> blocks);

// The member of `group` whose block index is `index` (the group in
// block-index order, as the builders keep it), or null.
CHorizontalLayoutOptionUI* FindBlock(const std::vector<CControlUI*>& group, int index);

}  // namespace zt
