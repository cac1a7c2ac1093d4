#include "ui/toolkit/core/tab_layout_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

std::string_view CTabLayoutUI::GetClass() const { return "TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(std::string_view name) {
  if (name == "TabLayout") return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  if (m_iCurSel < 0) {
    // The first page is shown until something else is selected.
    m_iCurSel = index;
  } else if (index <= m_iCurSel) {
    ++m_iCurSel;
  }
  if (m_iInitSel >= 0 && m_iInitSel < GetCount()) {
    m_iCurSel = m_iInitSel;
    m_iInitSel = -1;
  }
  ApplySelection();
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CTabLayoutUI::RemoveAt(int index) {
  if (!CContainerUI::RemoveAt(index)) return false;
  if (index < m_iCurSel) {
    --m_iCurSel;
  } else if (index == m_iCurSel) {
    // The page before takes the removed one's place.
    m_iCurSel = GetCount() == 0 ? -1 : (index > 0 ? index - 1 : 0);
  }
  ApplySelection();
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  NeedParentUpdate();
}

int CTabLayoutUI::GetCurSel() const { return m_iCurSel; }

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == m_iCurSel) return true;
  const int old = m_iCurSel;
  m_iCurSel = index;
  ApplySelection();
  if (m_pManager != nullptr) {
    m_pManager->SendNotify(this, "tabselect", static_cast<WPARAM>(index), old);
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::ApplySelection() {
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_iCurSel);
  NeedUpdate();
}

void CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selectedid") {
    const int index = ParseInt(value);
    if (index >= 0 && index < GetCount()) {
      SelectItem(index);
    } else {
      // Pages come after the attributes; remember the wish for them.
      m_iInitSel = index;
    }
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace zt
