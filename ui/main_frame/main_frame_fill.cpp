// The main window's views: the disk list and the disk bar built together
// from DiskManager, and the operations list for the selected row.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/disk_list_text.h"
#include "base/diagnostics.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "disk/shown_disk_number.h"
#include "partition/disk_manager.h"
#include "partition/format_size.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "ui/controls/disk_bar_builder.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/controls/list_text_node_ui.h"
#include "ui/controls/operation_list_ui.h"
#include "ui/main_frame/administrator_rights.h"
#include "ui/main_frame/disk_row_data.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/toolkit/controls/list_container_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/controls/text_ui.h"

namespace zt {

namespace {

constexpr int kDiskBarRowHeight = 60;
constexpr const char* kDiskOptionGroup = "diskoption";
constexpr const char* kDamagedDiskRow = "{b}Disk %d (%s){/b}|{c #B00020}Damaged table{/c}|";
constexpr const char* kBusyDiskRow = "{b}Disk %d (%s){/b}|{c #B00020}Being written{/c}|";
constexpr const char* kBusyDiskNote =
    "The partition table is being written by another program; reload the disks to read it again";
constexpr const char* kDefaultNote =
    "We recommend closing all other applications while running Zelvaran Tessaly";

}  // namespace

void CMainFrameWnd::FillDiskList() {
  if (m_pDiskList == nullptr) return;
  ClearDiskViews();
  ShowRightsNote();
  // Without rights the machine's disks cannot be opened; listing them would
  // only show an empty list that explains nothing.
  if (m_bRightsMissing) return;

  DiskManager& disks = DiskManager::Instance();
  const int32_t count = disks.GetDiskCount();
  Diag("window: listing %d disks", count);
  size_t rows = 0;
  for (int32_t i = 0; i < count; ++i) {
    IDiskManagerItemInterface* disk = disks.GetDiskItem(i);
    IPartitionMangerInterface* manager = disk != nullptr ? disk->GetPartitionManager() : nullptr;
    rows += 1 + (manager != nullptr ? manager->GetItemCount() : 0);
  }
  m_rowPlaces.reserve(rows);
  CHorizontalLayoutOptionUI* lastDiskBlock = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    IDiskManagerItemInterface* disk = disks.GetDiskItem(i);
    if (disk == nullptr) continue;
    if (CHorizontalLayoutOptionUI* block = AddDiskRows(*disk)) lastDiskBlock = block;
  }
  // Every block of the bar is in the one group by now; a single hand-over
  // gives each of them the disk list.
  if (lastDiskBlock != nullptr) lastDiskBlock->SetOwnerList(m_pDiskList);
}

void CMainFrameWnd::ClearDiskViews() {
  m_pDiskList->RemoveAll();
  m_tableProblems.clear();
  m_rowPlaces.clear();
  if (m_pDiskBar != nullptr) {
    // The blocks leave their group together rather than one by one.
    m_PaintManager.RemoveOptionGroup(kDiskOptionGroup);
    m_pDiskBar->RemoveAll();
  }
  ResetBlockCounter();
  // The old rows go before the new ones are made, unless some control's
  // event is still running (a reload from a click), which may hold one.
  m_PaintManager.CleanupDelayedNow();
  // What was freed (the old rows; at the first fill, what reading the skin
  // left) goes back to the system before the rescan and the new rows are
  // made: otherwise the holes stay resident beside the new rows.
  malloc_trim(0);
}

void CMainFrameWnd::ShowRightsNote() {
  if (m_pRightsNote == nullptr) return;
  m_pRightsNote->SetVisible(m_bRightsMissing);
  if (m_bRightsMissing) m_pRightsNote->SetText(RightsMissingText());
}

CHorizontalLayoutOptionUI* CMainFrameWnd::AddDiskRows(IDiskManagerItemInterface& disk) {
  IPartitionMangerInterface* manager = disk.GetPartitionManager();
  const uint32_t n = manager != nullptr ? manager->GetItemCount() : 0;
  const char* typeName = GetDiskTypeName(disk.GetDiskType());
  const uint64_t size = disk.GetTotalSectors() * static_cast<uint64_t>(disk.GetBytesPerSector());

  // A table that is not fully trusted is named as damaged on its disk row;
  // its problem shows in the note while a row of the disk is selected, and
  // its gaps offer no new partition.
  const bool trusted = disk.IsTableTrusted();
  Diag("window: disk %d: %s, %u items%s", ShownDiskNumber(disk.GetDiskNumber()), typeName, n,
       trusted ? "" : ", partition table damaged");
  char text[160];
  const int32_t shown = ShownDiskNumber(disk.GetDiskNumber());
  const bool busy = disk.GetTableFindings().busy;
  std::snprintf(text, sizeof text,
                trusted ? "{b}Disk %d (%s){/b}|"
                : busy  ? kBusyDiskRow
                        : kDamagedDiskRow,
                shown, typeName);
  CListExUI::Node* diskNode = m_pDiskList->AppendNode(text, nullptr);
  if (!trusted && diskNode != nullptr) {
    m_tableProblems[diskNode] =
        busy ? kBusyDiskNote : "Damaged partition table: " + disk.FirstTableProblem();
    // The reason shows on the row itself too, for a pointer resting there.
    if (diskNode->element != nullptr) diskNode->element->SetToolTip(m_tableProblems[diskNode]);
  }
  const auto drivePath = std::make_shared<const std::string>(disk.GetDrivePath());
  if (diskNode != nullptr) m_rowPlaces.push_back(RowPlace{drivePath, true, 0, 0});

  CHorizontalLayoutOptionUI* diskBlock = nullptr;
  if (m_pDiskBar != nullptr) {
    std::snprintf(text, sizeof text, "Disk %d{n}%s{n}%s", shown, typeName,
                  FormatSize(static_cast<int64_t>(size)).c_str());
    diskBlock = AddDiskBarRow(text);
  }
  // The disk's partition blocks are made when its bar row is first shown.
  std::vector<PartitionBlockSpec> blocks;
  std::vector<PartitionBlockSpec>* blockSpecs = diskBlock != nullptr ? &blocks : nullptr;
  if (blockSpecs != nullptr) blockSpecs->reserve(n);
  for (uint32_t j = 0; j < n; ++j) {
    IPartitionManagerItemInterface* item = manager->GetItem(j);
    if (item != nullptr) AddPartitionRow(*item, diskNode, trusted, blockSpecs, drivePath);
  }
  DeferPartitionBlocks(diskBlock, std::move(blocks));
  return diskBlock;
}

CHorizontalLayoutOptionUI* CMainFrameWnd::AddDiskBarRow(std::string_view headerText) {
  auto* barRow = new CListContainerElementUI;
  barRow->SetFixedHeight(kDiskBarRowHeight);
  barRow->SetEnabled(false);
  m_pDiskBar->Add(barRow);
  auto* diskBlock = new CHorizontalLayoutOptionUI;
  barRow->Add(diskBlock);
  diskBlock->SetGroup(kDiskOptionGroup);
  BuildDiskHeader(diskBlock, headerText);
  return diskBlock;
}

void CMainFrameWnd::AddPartitionRow(IPartitionManagerItemInterface& item, CListExUI::Node* diskNode,
                                    bool trusted, std::vector<PartitionBlockSpec>* blocks,
                                    const std::shared_ptr<const std::string>& drivePath) {
  const DiskListColumns columns = DiskListColumnsOf(item);
  const std::string rowText = DiskListRowText(columns);
  // The quoted copy costs more than the row itself; it is made only for a
  // reader of the trace.
  if (DiagnosticsEnabled()) {
    Diag("window: %s row %s", item.IsFree() ? "gap" : "partition", DiagQuote(rowText).c_str());
  }
  CListExUI::Node* node = m_pDiskList->AppendNode(rowText, diskNode);
  if (node != nullptr && node->element != nullptr) {
    const std::string_view data = RowUserData(item);
    node->element->SetUserData(!trusted && data == kRowUnallocated ? kRowUntrustedGap : data);
    node->element->SetTag(reinterpret_cast<UINT_PTR>(&item));
  }
  if (node != nullptr) {
    m_rowPlaces.push_back(RowPlace{drivePath, false, item.GetStartSector(), item.GetEndSector()});
  }
  if (blocks != nullptr) {
    const BlockFigures f =
        BlockFiguresOf(item.GetTotalBytes(), item.GetUsedBytes(), item.GetFreeBytes());
    Diag("window: block of %u units, %u used, %u unused", f.capacity, f.used, f.free);
    // The block's width follows the item's size, as on a disk map. Its text
    // is made from the item when the block is made; the views go before the
    // model that holds the item is replaced (ReloadDisks).
    blocks->push_back(PartitionBlockSpec{
        [&item] { return BlockText(item, DiskListColumnsOf(item)); }, f.capacity, f.used,
        item.IsActive() != 0, std::max<uint64_t>(1, item.GetTotalBytes()), ReserveBlockIndex()});
  }
}

void CMainFrameWnd::ShowTableProblemOfSelection() {
  CControlUI* note = m_pNote;
  if (note == nullptr || m_pDiskList == nullptr) return;
  std::string problem;
  auto* row = static_cast<ClistTextNodeUI*>(m_pDiskList->GetItemAt(m_pDiskList->GetCurSel()));
  CListExUI::Node* node = row != nullptr ? row->GetNode() : nullptr;
  while (node != nullptr && node->level > 0) node = node->parent;
  const auto found = m_tableProblems.find(node);
  if (found != m_tableProblems.end()) problem = found->second;
  note->SetText(problem.empty() ? kDefaultNote : problem);
  note->SetAttribute("textcolor", problem.empty() ? "#FF5A6472" : "#FFB00020");
}

int CMainFrameWnd::SelectedDiskIndex() const {
  if (m_pDiskList == nullptr) return -1;
  auto* row = static_cast<ClistTextNodeUI*>(m_pDiskList->GetItemAt(m_pDiskList->GetCurSel()));
  CListExUI::Node* node = row != nullptr ? row->GetNode() : nullptr;
  while (node != nullptr && node->level > 0) node = node->parent;
  if (node == nullptr || node->parent == nullptr) return -1;
  const auto& disks = node->parent->children;
  for (size_t i = 0; i < disks.size(); ++i) {
    if (disks[i].get() == node) return static_cast<int>(i);
  }
  return -1;
}

void CMainFrameWnd::ShowSelectedDiskInBar() {
  if (m_pDiskBar == nullptr) return;
  const int disk = SelectedDiskIndex();
  if (disk < 0) return;
  // The bar's rows are placed first, so that a fresh fill scrolls right.
  m_PaintManager.UpdateLayout();
  m_pDiskBar->EnsureVisible(disk);
}

void CMainFrameWnd::FillOperationList() {
  ShowTableProblemOfSelection();
  ShowSelectedDiskInBar();
  if (m_pOperationList == nullptr) return;
  m_pOperationList->savedSelectedBkColor = m_pOperationList->GetSelectedItemBkColor();
  m_pOperationList->savedSelectedImage = m_pOperationList->GetSelectedItemImage();
  m_pOperationList->RemoveAll();
  CListExUI::Node* root =
      m_pOperationList->AppendNode("{x 4}{f 0}{c #000000}Operations{/c}{/f}", nullptr);
  if (m_pDiskList != nullptr && m_pDiskList->GetCurSel() >= 0 &&
      SelectedUserData() == kRowAllocated) {
    m_pOperationList->AppendNode(
        "{i gameicons.png 18 10}{x 4}{f 0}{c #000000}Format partition{/c}{/f}", root);
  }
}

void CMainFrameWnd::ReloadDisks() {
  // The user's place is taken by value first: every pointer into the old
  // model dies here, the record's among them.
  const std::optional<RowPlace> place = SelectedPlace();
  const SIZE scroll = m_pDiskList != nullptr ? m_pDiskList->GetScrollPos() : SIZE{};
  CControlUI* focus = m_PaintManager.GetFocus();
  const bool listHadFocus = m_pDiskList != nullptr && focus != nullptr &&
                            (focus == m_pDiskList || m_pDiskList->GetItemIndex(focus) != -1);
  // The old rows and blocks point into the model the rescan replaces; they
  // go first, so that the old views, the new model and what the rescan
  // reads are never all held at once.
  if (m_pDiskList != nullptr) ClearDiskViews();
  if (!m_bRightsMissing) DiskManager::Instance().Refresh();
  FillDiskList();
  RestorePlace(place, scroll, listHadFocus);
  FillOperationList();
  LiveListReloaded();
}

std::optional<RowPlace> CMainFrameWnd::SelectedPlace() const {
  if (m_pDiskList == nullptr) return std::nullopt;
  const int selected = m_pDiskList->GetCurSel();
  if (selected < 0 || selected >= static_cast<int>(m_rowPlaces.size())) return std::nullopt;
  return m_rowPlaces[static_cast<size_t>(selected)];
}

void CMainFrameWnd::RestorePlace(const std::optional<RowPlace>& place, SIZE scroll,
                                 bool takeFocus) {
  if (m_pDiskList == nullptr) return;
  if (place) {
    if (const std::optional<int> row = FindRowPlace(m_rowPlaces, *place)) {
      m_pDiskList->SelectItem(*row, takeFocus);
    }
  }
  // Selecting may have scrolled to rows not laid out yet; the list stays
  // where the user had it (the next layout trims it to the new rows).
  m_pDiskList->SetScrollPos(scroll);
}

}  // namespace zt
