/*
 * Builds the controls of a disk bar: a header column and partition blocks inside a disk's block,
 * numbered from one shared counter. Partition blocks are made at once or in two deferred stages:
 * the disk block's callback creates them, and each one's own callback later adds its label and
 * usage bar. Indexes for deferred blocks are reserved beforehand, so creating them must leave the
 * counter as it was. FindBlock searches a group by index, which is why the deferred path sorts the
 * group again.
 */
#include "ui/controls/disk_bar_builder.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/controls/text_ui.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/core/vertical_layout_ui.h"

namespace zt {

namespace {

// The next index to give out; headers, partition blocks and reservations all draw from it.
int blockCounter = 0;

constexpr int kHeaderWidth = 90;
constexpr size_t kHeaderTextWidth = 50;
constexpr int kUsageBarHeight = 12;
// The main window's font for the headers, narrow enough for the longest
// line, "RemovableMedia", in the 90-pixel column. A layout without it falls
// back to its default font.
constexpr int kHeaderFont = 4;

// The usage bar counts in int; sizes above its range are halved together
// until they fit, which keeps the share the bar shows.
void FitUsage(std::uint32_t& capacity, std::uint32_t& used) {
  // Both values are halved even if only one is too large: 4,000,000,000 with 1,000,000,000 used
  // becomes 2,000,000,000 with 500,000,000, still a quarter.
  while (capacity > static_cast<std::uint32_t>(INT_MAX) ||
         used > static_cast<std::uint32_t>(INT_MAX)) {
    capacity /= 2;
    used /= 2;
  }
}

}  // namespace

void ResetBlockCounter() { blockCounter = 0; }

int GetBlockCounter() { return blockCounter; }

int ReserveBlockIndex() { return blockCounter++; }

void BuildDiskHeader(CHorizontalLayoutOptionUI* block, std::string_view text) {
  if (block == nullptr) return;
  block->SetBlockIndex(blockCounter++);
  block->SetInset(RECT{4, 4, 4, 4});
  block->SetSelectedImage("file='toolbar_hover.png' corner='1,1,1,1'");
  auto* column = new CHorizontalLayoutUI;
  column->SetFixedWidth(kHeaderWidth);
  block->Add(column);
  // Left-aligned, padded with spaces to 50 characters ("%-50s").
  std::string padded(text);
  // Only pads; a longer text is kept whole.
  if (padded.size() < kHeaderTextWidth) padded.resize(kHeaderTextWidth, ' ');
  auto* label = new CTextUI;
  label->SetShowHtml(true);
  label->SetFont(kHeaderFont);
  label->SetText(padded);
  column->Add(label);
}

namespace {

// The partition block itself, without its children.
CHorizontalLayoutOptionUI* AddEmptyPartitionBlock(CHorizontalLayoutOptionUI* diskBlock, bool boot) {
  if (diskBlock == nullptr) return nullptr;
  auto* block = new CHorizontalLayoutOptionUI;
  // A block that was not added has no parent to own it, so it is deleted here, before it takes an
  // index.
  if (!diskBlock->Add(block)) {
    delete block;
    return nullptr;
  }
  block->SetBlockIndex(blockCounter++);
  block->SetBkImage("file='disk_bg.png' corner='8,8,8,8'");
  block->SetSelectedImage(boot ? "file='tree_hot.bmp' corner='2,1,2,1'"
                               : "file='tree_select.bmp' corner='2,1,2,1'");
  block->SetContextMenuUsed(true);
  return block;
}

// The block's column: `text` above its usage bar.
void BuildPartitionContent(CHorizontalLayoutOptionUI& block, std::string_view text,
                           std::uint32_t capacity, std::uint32_t used) {
  auto* column = new CVerticalLayoutUI;
  column->SetInset(RECT{10, 10, 10, 0});
  block.Add(column);
  // Plain text that elides with "..." at the block's width: a narrow block
  // never shows half a letter, and a label is never read as markup.
  auto* label = new CLabelUI;
  label->SetAttribute("endellipsis", "true");
  label->SetText(text);
  label->SetToolTip(text);
  column->Add(label);
  FitUsage(capacity, used);
  auto* bar = new CProgressUI;
  bar->SetVisible(true);
  bar->SetForeImage("file='progress_fore.png' corner='3,3,3,3'");
  bar->SetBkImage("file='progress_back.png' corner='3,3,3,3'");
  bar->SetMinValue(0);
  // FitUsage has brought both values into the range of int, so the casts keep them.
  bar->SetMaxValue(static_cast<int>(capacity));
  bar->SetValue(static_cast<int>(used));
  bar->SetMaxHeight(kUsageBarHeight);
  column->Add(bar);
}

}  // namespace

CHorizontalLayoutOptionUI* AddPartitionBlock(CHorizontalLayoutOptionUI* diskBlock,
                                             std::string_view text, std::uint32_t capacity,
                                             std::uint32_t used, std::uint32_t /*freeSpace*/,
                                             bool boot, bool /*primary*/) {
  CHorizontalLayoutOptionUI* block = AddEmptyPartitionBlock(diskBlock, boot);
  if (block == nullptr) return nullptr;
  BuildPartitionContent(*block, text, capacity, used);
  block->SetGroup(diskBlock->GetGroup());
  return block;
}

CHorizontalLayoutOptionUI* AddDeferredPartitionBlock(CHorizontalLayoutOptionUI* diskBlock,
                                                     std::string_view text, std::uint32_t capacity,
                                                     std::uint32_t used, bool boot) {
  CHorizontalLayoutOptionUI* block = AddEmptyPartitionBlock(diskBlock, boot);
  if (block == nullptr) return nullptr;
  // The callback runs after this function has returned, so it keeps its own copy of the text; the
  // string behind the view may be gone by then.
  block->SetDeferredContent(
      [text = std::string(text), capacity, used](CHorizontalLayoutOptionUI& self) {
        BuildPartitionContent(self, text, capacity, used);
      });
  block->SetGroup(diskBlock->GetGroup());
  return block;
}

namespace {

CHorizontalLayoutOptionUI* AsBlock(CControlUI* control) {
  if (control == nullptr) return nullptr;
  return static_cast<CHorizontalLayoutOptionUI*>(
      control->GetInterface(CHorizontalLayoutOptionUI::kInterfaceName));
}

int IndexOf(CControlUI* control) {
  const CHorizontalLayoutOptionUI* block = AsBlock(control);
  // Anything that is not a block counts as -1 and sorts before all real indexes, which start at 0.
  return block != nullptr ? block->GetBlockIndex() : -1;
}

void MakePartitionBlocks(CHorizontalLayoutOptionUI& diskBlock,
                         const std::vector<PartitionBlockSpec>& blockSpecs) {
  // Creating blocks advances the counter although their indexes are already reserved. With 3, 4
  // and 5 reserved and the counter at 6, three new blocks would push it to 9; putting back 6 keeps
  // later numbers free of gaps.
  const int saved = blockCounter;
  for (const PartitionBlockSpec& blockSpec : blockSpecs) {
    CHorizontalLayoutOptionUI* block =
        AddDeferredPartitionBlock(&diskBlock, blockSpec.text ? blockSpec.text() : std::string(),
                                  blockSpec.capacity, blockSpec.used, blockSpec.boot);
    if (block == nullptr) continue;
    // Replaces the provisional number from the counter. The block joined its group under that
    // number, so the group can only be sorted once this loop is done.
    block->SetBlockIndex(blockSpec.index);
    block->SetSizeShare(blockSpec.sizeShare);
  }
  // The indexes were reserved when the block descriptions were made.
  blockCounter = saved;
  CPaintManagerUI* pm = diskBlock.GetManager();
  std::vector<CControlUI*>* group =
      pm != nullptr ? pm->GetOptionGroup(diskBlock.GetGroup()) : nullptr;
  // Without a manager or a group there is nothing to sort, and the list step below is skipped as
  // well.
  if (group == nullptr) return;
  // The new blocks joined at the end; the group stays in index order.
  std::stable_sort(group->begin(), group->end(),
                   [](CControlUI* a, CControlUI* b) { return IndexOf(a) < IndexOf(b); });
  CListUI* list = diskBlock.GetOwnerList();
  if (list == nullptr) return;
  // The list may already have this index selected from before the block existed, so the matching
  // block is marked selected now.
  for (int i = 0; i < diskBlock.GetCount(); ++i) {
    if (CHorizontalLayoutOptionUI* block = AsBlock(diskBlock.GetItemAt(i))) {
      block->SetOwnerList(list);
      if (block->GetBlockIndex() == list->GetCurSel()) block->SetSelected(true);
    }
  }
}

}  // namespace

void DeferPartitionBlocks(CHorizontalLayoutOptionUI* diskBlock,
                          std::vector<PartitionBlockSpec> blocks) {
  // With no specs the disk block is left as it is, and no callback is set.
  if (diskBlock == nullptr || blocks.empty()) return;
  // The specs move into the callback, because it runs after the caller's vector is gone.
  diskBlock->SetDeferredContent([blockSpecs = std::move(blocks)](CHorizontalLayoutOptionUI& self) {
    MakePartitionBlocks(self, blockSpecs);
  });
}

CHorizontalLayoutOptionUI* FindBlock(const std::vector<CControlUI*>& group, int index) {
  // The binary search needs the group in ascending index order, as MakePartitionBlocks leaves it.
  const auto found = std::lower_bound(group.begin(), group.end(), index,
                                      [](CControlUI* c, int i) { return IndexOf(c) < i; });
  // lower_bound stops at the first index not below the one sought: looking for 4 among 2, 3, 5
  // stops at 5, and the comparison turns that into null.
  if (found != group.end() && IndexOf(*found) == index) return AsBlock(*found);
  return nullptr;
}

}  // namespace zt
