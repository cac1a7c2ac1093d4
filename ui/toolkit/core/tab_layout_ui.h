// CTabLayoutUI: a container that shows exactly one of its children at a time
// (the selected page, "selectedid"); every page takes the whole inner area.
// Selecting another page sends "tabselect" (wParam: new, lParam: old index).
#pragma once

#include "ui/toolkit/core/container_ui.h"

namespace zt {

class CTabLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override;  // "TabLayoutUI"
  void* GetInterface(std::string_view name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  int GetCurSel() const;
  // False when there is no page `index`.
  bool SelectItem(int index);
  bool SelectItem(CControlUI* control);

  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  // Shows the selected page only.
  void ApplySelection();

  int m_curSel = -1;
  int m_initSel = -1;  // "selectedid" given before its page exists
};

}  // namespace zt
