// The main window's views: the disk list and the disk bar built together
// from DiskManager, and the operations list for the selected row.
#include <cstdio>

#include "app/disk_list_text.h"
#include "base/diagnostics.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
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
#include "ui/toolkit/list_container_element_ui.h"
#include "ui/toolkit/list_ui.h"
#include "ui/toolkit/text_ui.h"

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
  Diag("n32Count = %d", count);
  CHorizontalLayoutOptionUI* lastDiskBlock = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    IDiskManagerItemInterface* disk = disks.GetDiskItem(i);
    if (disk == nullptr) continue;
    if (CHorizontalLayoutOptionUI* block = AddDiskRows(i, *disk)) lastDiskBlock = block;
  }
  // Every block of the bar is in the one group by now; a single hand-over
  // gives each of them the disk list.
  if (lastDiskBlock != nullptr) lastDiskBlock->SetOwnerList(m_pDiskList);
}

void CMainFrameWnd::ClearDiskViews() {
  m_pDiskList->RemoveAll();
  m_tableProblems.clear();
  if (m_pDiskBar != nullptr) {
    // The blocks leave their group together rather than one by one.
    m_PaintManager.RemoveOptionGroup(kDiskOptionGroup);
    m_pDiskBar->RemoveAll();
  }
  ResetBlockCounter();
  // The old rows go before the new ones are made, unless some control's
  // event is still running (a reload from a click), which may hold one.
  m_PaintManager.CleanupDelayedNow();
}

void CMainFrameWnd::ShowRightsNote() {
  if (m_pRightsNote == nullptr) return;
  m_pRightsNote->SetVisible(m_bRightsMissing);
  if (m_bRightsMissing) m_pRightsNote->SetText(RightsMissingText());
}

CHorizontalLayoutOptionUI* CMainFrameWnd::AddDiskRows(int32_t index,
                                                      IDiskManagerItemInterface& disk) {
  IPartitionMangerInterface* manager = disk.GetPartitionManager();
  const uint32_t n = manager != nullptr ? manager->GetItemCount() : 0;
  const char* typeName = GetDiskTypeName(disk.GetDiskType());
  Diag("szDiskTypeBuf = %s", typeName);
  const uint64_t size = disk.GetTotalSectors() * static_cast<uint64_t>(disk.GetBytesPerSector());

  // A table that is not fully trusted is named as damaged on its disk row;
  // its problem shows in the note while a row of the disk is selected, and
  // its gaps offer no new partition.
  const bool trusted = disk.IsTableTrusted();
  char text[160];
  const bool busy = disk.GetTableFindings().busy;
  std::snprintf(text, sizeof text,
                trusted ? "{b}Disk %d (%s){/b}|"
                : busy  ? kBusyDiskRow
                        : kDamagedDiskRow,
                index + 1, typeName);
  CListExUI::Node* diskNode = m_pDiskList->AppendNode(text, nullptr);
  if (!trusted && diskNode != nullptr) {
    m_tableProblems[diskNode] =
        busy ? kBusyDiskNote : "Damaged partition table: " + disk.FirstTableProblem();
  }

  CHorizontalLayoutOptionUI* diskBlock = nullptr;
  if (m_pDiskBar != nullptr) {
    std::snprintf(text, sizeof text, "Disk %d{n}%s{n}%s", index + 1, typeName,
                  FormatSize(static_cast<int64_t>(size)).c_str());
    diskBlock = AddDiskBarRow(text);
  }
  for (uint32_t j = 0; j < n; ++j) {
    IPartitionManagerItemInterface* item = manager->GetItem(j);
    if (item != nullptr) AddPartitionRow(*item, diskNode, trusted, diskBlock);
  }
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
                                    bool trusted, CHorizontalLayoutOptionUI* diskBlock) {
  Diag(item.IsFree() ? "empty" : "no empty");
  // One set of column texts gives the row and the block.
  const DiskListColumns columns = DiskListColumnsOf(item);
  const std::string rowText = DiskListRowText(columns);
  Diag("strNode = %s", rowText.c_str());
  CListExUI::Node* node = m_pDiskList->AppendNode(rowText, diskNode);
  if (node != nullptr && node->element != nullptr) {
    const std::string_view data = RowUserData(item);
    node->element->SetUserData(!trusted && data == kRowUnallocated ? kRowUntrustedGap : data);
    node->element->SetTag(reinterpret_cast<UINT_PTR>(&item));
  }
  if (diskBlock != nullptr) {
    const BlockFigures f =
        BlockFiguresOf(item.GetTotalBytes(), item.GetUsedBytes(), item.GetFreeBytes());
    Diag("uCapacity=%u, uUsedSize=%u, uUnUsedSize=%u", f.capacity, f.used, f.free);
    AddPartitionBlock(diskBlock, BlockText(item, columns), f.capacity, f.used, f.free,
                      item.IsActive() != 0, item.IsPrimary() != 0);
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

void CMainFrameWnd::FillOperationList() {
  ShowTableProblemOfSelection();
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
  // Every pointer into the old model dies here, the record's among them.
  if (!m_bRightsMissing) DiskManager::Instance().Refresh();
  FillDiskList();
  FillOperationList();
}

}  // namespace zt
