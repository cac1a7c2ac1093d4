/*
 * Shows one child at a time by keeping a selected index and making the page at that index the only
 * visible one. Adding and removing pages shift the index so that it follows the selected page,
 * then reapply visibility without a notification; SelectItem is what sends one. A selection asked
 * for before its page exists waits in m_initSel until AddAt has brought enough pages.
 */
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
  if (m_curSel < 0) {
    // The first page is shown until something else is selected.
    m_curSel = index;
  } else if (index <= m_curSel) {
    // A page inserted at or before the selected one pushes it along: with page 2 selected, an
    // insert at 1 makes it page 3.
    ++m_curSel;
  }
  // A "selectedid" of 2 waits here until the third page makes the count 3. Clearing it keeps later
  // additions from selecting that page again.
  if (m_initSel >= 0 && m_initSel < GetCount()) {
    m_curSel = m_initSel;
    m_initSel = -1;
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
  if (index < m_curSel) {
    --m_curSel;
  } else if (index == m_curSel) {
    // The page before takes the removed one's place.
    m_curSel = GetCount() == 0 ? -1 : (index > 0 ? index - 1 : 0);
  }
  ApplySelection();
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_curSel = -1;
  CContainerUI::RemoveAll();
  NeedParentUpdate();
}

int CTabLayoutUI::GetCurSel() const { return m_curSel; }

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  // Choosing the current page succeeds but sends nothing.
  if (index == m_curSel) return true;
  const int old = m_curSel;
  m_curSel = index;
  // Visibility changes before the notification, so a handler already sees the new page.
  ApplySelection();
  if (m_manager != nullptr) {
    m_manager->SendNotify(this, "tabselect", static_cast<WPARAM>(index), old);
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::ApplySelection() {
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == m_curSel);
  NeedUpdate();
}

void CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selectedid") {
    const int index = ParseInt(value);
    if (index >= 0 && index < GetCount()) {
      SelectItem(index);
    } else {
      // Pages come after the attributes; remember the wish for them.
      m_initSel = index;
    }
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace zt
