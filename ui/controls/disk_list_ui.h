// CDiskListUI: the disk list, a tree of multi-column rows (one row per disk,
// one row per partition or gap beneath it). A row's text is split into
// columns at each "|" (callers end every column with "|"). Selecting a row
// selects the block of the same index in the disk bar's option group
// "diskoption" (if it is made yet), and a selected block selects its row
// back; an unchanged selection ends that exchange.
//
// Rows are ClistTextNodeUI rows that hold their node themselves; their tag
// and user data belong to the caller. Rows of the tree leave the list only
// through RemoveAll, like the label rows of the base.
#pragma once

#include "ui/controls/list_ex_ui.h"

namespace zt {

class CDiskListUI : public CListExUI {
 public:
  // The disk bar's option group.
  static constexpr std::string_view kDiskOptionGroup = "diskoption";

  CDiskListUI();

  std::string_view GetClass() const override;  // "DiskListUI"
  void* GetInterface(std::string_view name) override;

  Node* AppendNode(std::string_view text, Node* parent) override;
  void SetNodeExpanded(Node* node, bool expanded) override;

  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;

  // Selects the row, then the disk bar block of the same index.
  bool SelectItem(int index, bool bTakeFocus = false) override;

 protected:
  Node* NodeOfRow(CControlUI* row) const override;
};

}  // namespace zt
