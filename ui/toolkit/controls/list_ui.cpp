/*
 * Builds a list as a vertical layout of two parts, header at position 0 and scrolling body at
 * position 1, and redirects the item operations to the rows in the body. Mouse and key events that
 * reach the body are handed up to the list, whose handler turns keys into selection, activation or
 * paging. Selection is stored as an index, so inserting, moving and removing rows must adjust it
 * and renumber the rows. One shared look record serves the rows; its column rectangles are copied
 * from the header's items after each layout.
 */
#include "ui/toolkit/controls/list_ui.h"

#include <algorithm>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

// --- CListBodyUI -------------------------------------------------------------

CListBodyUI::CListBodyUI(CListUI* owner) : m_owner(owner) { EnableScrollBar(true, false); }

std::string_view CListBodyUI::GetClass() const { return "ListBodyUI"; }

// Without an owner, mouse and key events take the layout's normal path like the rest.
void CListBodyUI::DoEvent(TEventUI& event) {
  const bool mouse = IsMouseEvent(event.Type);
  const bool key = IsKeyEvent(event.Type);
  if (m_owner != nullptr && (mouse || key)) {
    m_owner->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListBodyUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  CVerticalLayoutUI::DoPaint(ctx, rcPaint);
}

// --- CListUI -----------------------------------------------------------------

CListUI::CListUI() : m_list(new CListBodyUI(this)), m_header(new CListHeaderUI) {
  m_ListInfo.uTextStyle = DT_VCENTER | DT_SINGLELINE;
  // Qualified calls: the list's own item operations address the rows.
  CVerticalLayoutUI::AddAt(m_header, 0);
  CVerticalLayoutUI::AddAt(m_list, 1);
}

// Refuses the current header, which would otherwise be disposed of and then added again. The
// caller must have checked the "ListHeader" interface, because the cast below is unchecked.
bool CListUI::ReplaceHeader(CControlUI* header) {
  if (header == m_header) return false;
  // The container's own removal looks items up through GetItemAt, which
  // here means rows; the header is taken out of the layout directly.
  auto it = std::find(m_items.begin(), m_items.end(), m_header);
  if (it != m_items.end()) {
    m_items.erase(it);
    if (m_manager != nullptr) {
      m_manager->AddDelayedCleanup(m_header);
    } else {
      delete m_header;
    }
  }
  m_header = static_cast<CListHeaderUI*>(header);
  return CVerticalLayoutUI::AddAt(header, 0);
}

std::string_view CListUI::GetClass() const { return "ListUI"; }

// Each cast picks the base subobject before the pointer becomes void*. With several bases the
// addresses can differ, so a caller must cast the result back to exactly the interface it asked
// for.
void* CListUI::GetInterface(std::string_view name) {
  if (name == "List") return static_cast<IListUI*>(this);
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

CControlUI* CListUI::GetItemAt(int index) const { return m_list->GetItemAt(index); }

int CListUI::GetItemIndex(CControlUI* control) const { return m_list->GetItemIndex(control); }

// Moving row 5 to 2 shifts rows 2 to 5, so renumbering starts at the smaller index. A control that
// is not a row, or a target outside the list, is refused.
bool CListUI::SetItemIndex(CControlUI* control, int index) {
  const int old = m_list->GetItemIndex(control);
  if (old < 0 || index < 0 || index >= m_list->GetCount()) return false;
  if (old == index) return true;
  const bool wasSelected = old == m_curSel;
  if (!m_list->SetItemIndex(control, index)) return false;
  Reindex(std::min(old, index));
  if (wasSelected) {
    m_curSel = index;
  } else if (m_curSel >= 0) {
    // The selected row kept its object; find where it went.
    for (int i = 0; i < m_list->GetCount(); ++i) {
      IListItemUI* item = AsListItem(m_list->GetItemAt(i));
      if (item != nullptr && item->IsSelected()) m_curSel = i;
    }
  }
  return true;
}

int CListUI::GetCount() const { return m_list->GetCount(); }

// Sorts the control by interface: header, column or row. A control without the list item interface
// is still stored in the body, but gets no owner or index and cannot be selected.
bool CListUI::Add(CControlUI* control) {
  if (control == nullptr) return false;
  if (control->GetInterface("ListHeader") != nullptr) return ReplaceHeader(control);
  if (control->GetInterface("ListHeaderItem") != nullptr) return m_header->Add(control);
  if (!m_list->Add(control)) return false;
  if (IListItemUI* item = AsListItem(control)) {
    item->SetOwner(this);
    item->SetIndex(GetCount() - 1);
    // A row marked selected by its layout becomes the selection.
    if (m_curSel < 0 && item->IsSelected()) m_curSel = GetCount() - 1;
  }
  return true;
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr) return false;
  if (control->GetInterface("ListHeader") != nullptr) return ReplaceHeader(control);
  if (control->GetInterface("ListHeaderItem") != nullptr) return m_header->AddAt(control, index);
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > GetCount()) return false;
  if (!m_list->AddAt(control, index)) return false;
  IListItemUI* item = AsListItem(control);
  if (item != nullptr) item->SetOwner(this);
  Reindex(index);
  // With row 1 selected, inserting at 1 pushes the selection to 2. This must precede the next
  // test, or a selection just set to index would be incremented as well.
  if (m_curSel >= index) ++m_curSel;
  if (m_curSel < 0 && item != nullptr && item->IsSelected()) m_curSel = index;
  return true;
}

bool CListUI::Remove(CControlUI* control) {
  if (control == nullptr) return false;
  if (control->GetInterface("ListHeader") != nullptr) {
    // The list always has a header; the one it has stays.
    return false;
  }
  if (control->GetInterface("ListHeaderItem") != nullptr) return m_header->Remove(control);
  const int index = m_list->GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (!m_list->RemoveAt(index)) return false;
  Reindex(index);
  // A selection behind the removed row slides down: with row 3 selected, removing row 1 leaves
  // m_curSel at 2. The expanded index follows the same rule.
  if (index == m_curSel) {
    m_curSel = -1;
  } else if (index < m_curSel) {
    --m_curSel;
  }
  if (index == m_expandedItem) {
    m_expandedItem = -1;
  } else if (index < m_expandedItem) {
    --m_expandedItem;
  }
  return true;
}

// Both indexes are cleared before the body is emptied, so neither outlives the row it names.
void CListUI::RemoveAll() {
  m_curSel = -1;
  m_expandedItem = -1;
  m_list->RemoveAll();
}

void CListUI::Reindex(int from) {
  for (int i = std::max(from, 0); i < m_list->GetCount(); ++i) {
    if (IListItemUI* item = AsListItem(m_list->GetItemAt(i))) item->SetIndex(i);
  }
}

TListInfoUI* CListUI::GetListInfo() { return &m_ListInfo; }

int CListUI::GetCurSel() const { return m_curSel; }

// Deselects the old row before trying the new one, so a failed attempt leaves no selection and
// reports -1 if there was one before. Going from row 1 to row 3 sends wParam 3 and lParam 1.
// Reselecting the current row returns true and sends nothing, while clearing an existing selection
// returns false.
bool CListUI::SelectItem(int index, bool bTakeFocus) {
  if (index == m_curSel) return true;
  const int old = m_curSel;
  if (m_curSel >= 0) {
    CControlUI* previous = GetItemAt(m_curSel);
    if (IListItemUI* item = AsListItem(previous)) item->Select(false);
    m_curSel = -1;
  }
  if (index < 0) {
    if (old >= 0 && m_manager != nullptr) m_manager->SendNotify(this, "itemselect", -1, old);
    return false;
  }
  CControlUI* control = GetItemAt(index);
  IListItemUI* item = AsListItem(control);
  // A null item ends this test before control is used.
  if (item == nullptr || !control->IsVisible() || !control->IsEnabled()) {
    if (old >= 0 && m_manager != nullptr) m_manager->SendNotify(this, "itemselect", -1, old);
    return false;
  }
  // Set the selection before the row's Select, which asks the list again.
  m_curSel = index;
  if (!item->Select(true)) {
    m_curSel = -1;
    if (old >= 0 && m_manager != nullptr) m_manager->SendNotify(this, "itemselect", -1, old);
    return false;
  }
  EnsureVisible(index);
  if (bTakeFocus) control->SetFocus();
  // Sent last, so a handler finds selection, scrolling and focus already in place.
  if (m_manager != nullptr) {
    m_manager->SendNotify(this, "itemselect", static_cast<WPARAM>(index), old);
  }
  return true;
}

CListHeaderUI* CListUI::GetHeader() const { return m_header; }

CContainerUI* CListUI::GetList() const { return m_list; }

// Unless several rows may be open, the open one is collapsed before another is tried, so a row
// that fails to expand leaves none recorded. With bMultiExpandable set, m_expandedItem is the
// latest row expanded.
bool CListUI::ExpandItem(int index, bool bExpand) {
  if (m_expandedItem >= 0 && !m_ListInfo.bMultiExpandable) {
    if (IListItemUI* item = AsListItem(GetItemAt(m_expandedItem))) item->Expand(false);
    m_expandedItem = -1;
  }
  if (bExpand) {
    IListItemUI* item = AsListItem(GetItemAt(index));
    if (item == nullptr || !item->Expand(true)) return false;
    m_expandedItem = index;
  }
  return true;
}

int CListUI::GetExpandedItem() const { return m_expandedItem; }

// Scans from start itself, clamped into the list, and turns round when that direction has nothing.
// With row 2 selected and rows 3 and 4, the last ones, disabled, Down starts at 3, finds nothing
// ahead and comes back to 2, so the selection stays put.
int CListUI::FindSelectable(int start, bool forward) const {
  const int count = GetCount();
  if (count == 0) return -1;
  start = std::clamp(start, 0, count - 1);
  auto scan = [&](int step) {
    for (int i = start; i >= 0 && i < count; i += step) {
      CControlUI* control = GetItemAt(i);
      if (AsListItem(control) != nullptr && control->IsVisible() && control->IsEnabled()) return i;
    }
    return -1;
  };
  const int step = forward ? 1 : -1;
  const int found = scan(step);
  // Nothing that way: take the nearest one the other way.
  return found >= 0 ? found : scan(-step);
}

// A case that returns keeps the event from the layout; other keys and event types go on to it.
void CListUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      switch (event.chKey) {
        case VK_UP:
          // With no selection the start is -2, which FindSelectable clamps to row 0.
          SelectItem(FindSelectable(m_curSel - 1, false), true);
          return;
        case VK_DOWN:
          SelectItem(FindSelectable(m_curSel + 1, true), true);
          return;
        // Paging moves the view and leaves the selection alone, unlike Home and End, which select
        // a row.
        case VK_PRIOR:
          PageUp();
          return;
        case VK_NEXT:
          PageDown();
          return;
        case VK_HOME:
          SelectItem(FindSelectable(0, true), true);
          return;
        case VK_END:
          SelectItem(FindSelectable(GetCount() - 1, false), true);
          return;
        case VK_RETURN:
          if (m_curSel >= 0 && GetItemAt(m_curSel) != nullptr) GetItemAt(m_curSel)->Activate();
          return;
        default:
          break;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      // The low word of wParam is read as a scroll code; codes other than these two are swallowed.
      if (LOWORD(event.wParam) == SB_LINEUP) {
        LineUp();
      } else if (LOWORD(event.wParam) == SB_LINEDOWN) {
        LineDown();
      }
      return;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// With the body's inner area at 100 to 300 and a row at 290 to 320, dy is 20. When a row sticks
// out at both ends, the second test wins and the bottom edges are aligned.
void CListUI::EnsureVisible(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr || m_list->GetPos().IsEmpty()) return;
  const RECT item = control->GetPos();
  const RECT inner = m_list->GetInnerRect();
  int dy = 0;
  if (item.top < inner.top) dy = item.top - inner.top;
  if (item.bottom > inner.bottom) dy = item.bottom - inner.bottom;
  if (dy != 0) Scroll(0, dy);
}

void CListUI::Scroll(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  SIZE pos = m_list->GetScrollPos();
  m_list->SetScrollPos(SIZE{pos.cx + dx, pos.cy + dy});
}

SIZE CListUI::GetScrollPos() const { return m_list->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_list->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { m_list->SetScrollPos(pos); }
void CListUI::LineUp() { m_list->LineUp(); }
void CListUI::LineDown() { m_list->LineDown(); }
void CListUI::PageUp() { m_list->PageUp(); }
void CListUI::PageDown() { m_list->PageDown(); }
void CListUI::HomeUp() { m_list->HomeUp(); }
void CListUI::EndDown() { m_list->EndDown(); }

// Field and Value are separate types so that a string_view can be stored in a string field, which
// needs the explicit conversion. Equal values are not filtered out, so each call repaints or lays
// out again.
template <typename Field, typename Value>
void CListUI::SetLook(Field TListInfoUI::*field, Value value, LookChange change) {
  m_ListInfo.*field = Field(value);
  if (change == LookChange::kRelayout) {
    NeedUpdate();
  } else {
    Invalidate();
  }
}

void CListUI::SetItemShowHtml(bool showHtml) {
  if (m_ListInfo.bShowHtml == showHtml) return;
  m_ListInfo.bShowHtml = showHtml;
  NeedUpdate();
}
bool CListUI::IsItemShowHtml() const { return m_ListInfo.bShowHtml; }
void CListUI::SetItemFont(int index) { SetLook(&TListInfoUI::nFont, index, LookChange::kRelayout); }
void CListUI::SetItemTextStyle(UINT style) {
  SetLook(&TListInfoUI::uTextStyle, style, LookChange::kRelayout);
}
void CListUI::SetItemTextPadding(RECT padding) {
  SetLook(&TListInfoUI::rcTextPadding, padding, LookChange::kRelayout);
}
void CListUI::SetItemTextColor(DWORD color) {
  SetLook(&TListInfoUI::dwTextColor, color, LookChange::kRepaint);
}
void CListUI::SetItemBkColor(DWORD color) {
  SetLook(&TListInfoUI::dwBkColor, color, LookChange::kRepaint);
}
void CListUI::SetItemBkImage(std::string_view image) {
  SetLook(&TListInfoUI::sBkImage, image, LookChange::kRepaint);
}
void CListUI::SetSelectedItemTextColor(DWORD color) {
  SetLook(&TListInfoUI::dwSelectedTextColor, color, LookChange::kRepaint);
}
void CListUI::SetSelectedItemBkColor(DWORD color) {
  SetLook(&TListInfoUI::dwSelectedBkColor, color, LookChange::kRepaint);
}
DWORD CListUI::GetSelectedItemBkColor() const { return m_ListInfo.dwSelectedBkColor; }
void CListUI::SetSelectedItemImage(std::string_view image) {
  SetLook(&TListInfoUI::sSelectedImage, image, LookChange::kRepaint);
}
std::string CListUI::GetSelectedItemImage() const { return m_ListInfo.sSelectedImage; }
void CListUI::SetHotItemTextColor(DWORD color) {
  SetLook(&TListInfoUI::dwHotTextColor, color, LookChange::kRepaint);
}
void CListUI::SetHotItemBkColor(DWORD color) {
  SetLook(&TListInfoUI::dwHotBkColor, color, LookChange::kRepaint);
}
void CListUI::SetHotItemImage(std::string_view image) {
  SetLook(&TListInfoUI::sHotImage, image, LookChange::kRepaint);
}
void CListUI::SetDisabledItemTextColor(DWORD color) {
  SetLook(&TListInfoUI::dwDisabledTextColor, color, LookChange::kRepaint);
}
void CListUI::SetDisabledItemBkColor(DWORD color) {
  SetLook(&TListInfoUI::dwDisabledBkColor, color, LookChange::kRepaint);
}
void CListUI::SetItemLineColor(DWORD color) {
  SetLook(&TListInfoUI::dwLineColor, color, LookChange::kRepaint);
}

// A hidden header gives 0 columns. Items past kMaxColumns are left out, so rcColumn is not
// overrun.
void CListUI::UpdateColumns() {
  m_ListInfo.nColumns = 0;
  if (m_header == nullptr || !m_header->IsVisible()) return;
  const int count = std::min(m_header->GetCount(), TListInfoUI::kMaxColumns);
  for (int i = 0; i < count; ++i) {
    CControlUI* item = m_header->GetItemAt(i);
    if (!item->IsVisible()) {
      // A hidden column keeps its number but has no width.
      m_ListInfo.rcColumn[i] = RECT{item->GetPos().left, 0, item->GetPos().left, 0};
    } else {
      m_ListInfo.rcColumn[i] = item->GetPos();
    }
    m_ListInfo.nColumns = i + 1;
  }
}

void CListUI::SetPos(RECT rc, bool needInvalidate) {
  // Has to run first: the columns are copied from the positions the header's items have after
  // layout.
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
  UpdateColumns();
}

// Hands each attribute to the part that uses it. A row look attribute always causes a new layout,
// because which field changed, and so whether it affects size, is not known here.
void CListUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "header") {
    m_header->SetVisible(value != "hidden");
  } else if (name == "headerbkimage") {
    m_header->SetBkImage(value);
  } else if (name == "vscrollbar" || name == "hscrollbar" || name == "vscrollbarstyle") {
    m_list->SetAttribute(name, value);
  } else if (SetListInfoAttribute(m_ListInfo, name, value)) {
    NeedUpdate();
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

}  // namespace zt
