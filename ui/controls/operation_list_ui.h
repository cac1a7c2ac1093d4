// COperationListUI: the operations list, a tree of single-line marked-up
// label rows (a header row with one row per offered operation beneath it).
// It behaves exactly as CListExUI; it only carries the selection look the
// window saved when it last filled the list, so that the window can switch
// the highlight off for the header row and on again for operation rows.
#pragma once

#include <string>

#include "ui/controls/list_ex_ui.h"

namespace zt {

class COperationListUI : public CListExUI {
 public:
  COperationListUI();

  std::string_view GetClass() const override;  // "OperationListUI"
  void* GetInterface(std::string_view name) override;

  // Filled and read by the window; the list never touches them.
  DWORD savedSelectedBkColor = 0;
  std::string savedSelectedImage;
};

}  // namespace zt
