/*
 * Builds on the tree list by switching on markup for item texts and answering to its own interface
 * name.
 */
#include "ui/controls/operation_list_ui.h"

namespace zt {

COperationListUI::COperationListUI() { SetItemShowHtml(true); }

std::string_view COperationListUI::GetClass() const { return "OperationListUI"; }

void* COperationListUI::GetInterface(std::string_view name) {
  if (name == "OperationList") return this;
  return CListExUI::GetInterface(name);
}

}  // namespace zt
