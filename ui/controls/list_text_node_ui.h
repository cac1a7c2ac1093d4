// ClistTextNodeUI: a multi-column text row of the disk list that knows the
// tree node it shows, so that the row's tag and user data stay free for the
// window that fills the list. The row does not own its node. Its class name
// stays "ListTextElementUI".
//
// Until a column is set on the row itself, the row's columns are its node's
// text split at each "|" (each part before a "|" is one column; the split
// stops at an empty part, and what follows the last "|" is not shown): a
// list of many rows keeps each text once.
//
// A column's text may run on over the columns after it that are empty, so
// that a disk row's state ("Damaged table") shows whole in a narrow column.
#pragma once

#include "ui/controls/list_ex_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"

namespace zt {

class ClistTextNodeUI : public CListTextElementUI {
 public:
  ~ClistTextNodeUI() override;

  // Also "ListTextNode".
  void* GetInterface(std::string_view name) override;

  void DrawItemText(CRenderContext& ctx, const RECT& rcItem) override;

  void SetNode(CListExUI::Node* node) { this->node = node; }
  CListExUI::Node* GetNode() const { return node; }

 protected:
  std::string_view ColumnText(int column) const override;
  int ColumnCount() const override;

 private:
  // True while the columns come from the node's text.
  bool ShowsNodeText() const;

  CListExUI::Node* node = nullptr;
};

}  // namespace zt
