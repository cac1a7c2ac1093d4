// The builders of the disk bar: one disk block (a CHorizontalLayoutOptionUI
// of the group "diskoption") per disk, holding a header and one partition
// block per partition or gap. Header and partition blocks take their
// indexes from one process-wide counter in creation order, which is the
// order of the disk list's rows, so block i stands for disk list row i.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/controls/horizontal_layout_option_ui.h"

namespace zt {

// Before the bar is rebuilt: the next block gets index 0.
void ResetBlockCounter();
// The index the next block gets.
int GetBlockCounter();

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

}  // namespace zt
