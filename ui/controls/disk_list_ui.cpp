#include "ui/controls/disk_list_ui.h"

#include <string>
#include <vector>

#include "ui/controls/disk_bar_builder.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/controls/list_text_node_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"

namespace zt {

namespace {

constexpr std::string_view kTextRowClass = "ListTextElementUI";

// The row of the tree a control is, or null.
ClistTextNodeUI* AsTreeRow(CControlUI* control) {
  if (control == nullptr || control->GetClass() != kTextRowClass) return nullptr;
  auto* row = static_cast<ClistTextNodeUI*>(control->GetInterface("ListTextNode"));
  return row != nullptr && row->GetNode() != nullptr ? row : nullptr;
}

}  // namespace

CDiskListUI::CDiskListUI() { SetItemShowHtml(true); }

std::string_view CDiskListUI::GetClass() const { return "DiskListUI"; }

void* CDiskListUI::GetInterface(std::string_view name) {
  if (name == "DiskList") return this;
  return CListExUI::GetInterface(name);
}

CListExUI::Node* CDiskListUI::NodeOfRow(CControlUI* row) const {
  ClistTextNodeUI* treeRow = AsTreeRow(row);
  return treeRow != nullptr ? treeRow->GetNode() : nullptr;
}

CListExUI::Node* CDiskListUI::AppendNode(std::string_view text, Node* parent) {
  if (parent == nullptr) parent = root.get();
  auto* row = new ClistTextNodeUI;
  std::unique_ptr<Node> node = MakeNode(text, parent);
  if (node->level == 0) row->SetAttribute("align", "left");
  node->element = row;
  row->SetOwner(this);
  if (!IsShownInTree(node.get())) row->SetVisible(false);
  // The row shows the node's text in columns; it keeps no copy.
  row->SetNode(node.get());
  return InsertRow(std::move(node), row);
}

void CDiskListUI::SetNodeExpanded(Node* node, bool expanded) {
  if (node == nullptr || node == root.get() || node->expanded == expanded) return;
  node->expanded = expanded;
  UpdateDescendantRows(node, expanded);
}

// Removing a row of the tree would leave its node pointing at a destroyed
// row; tree rows go only with RemoveAll.
bool CDiskListUI::Remove(CControlUI* control) {
  if (AsTreeRow(control) != nullptr) return false;
  return CListExUI::Remove(control);
}

bool CDiskListUI::RemoveAt(int index) {
  if (AsTreeRow(GetItemAt(index)) != nullptr) return false;
  return CListExUI::RemoveAt(index);
}

bool CDiskListUI::SelectItem(int index, bool bTakeFocus) {
  if (index == GetCurSel()) return true;
  const bool result = CListExUI::SelectItem(index, bTakeFocus);
  if (index < 0 || m_manager == nullptr) return result;
  std::vector<CControlUI*>* group = m_manager->GetOptionGroup(kDiskOptionGroup);
  if (group == nullptr) return result;
  // A block not made yet (its disk not shown in the bar) is selected when
  // it is made.
  if (CHorizontalLayoutOptionUI* block = FindBlock(*group, index)) block->SetSelected(true);
  return result;
}

}  // namespace zt
