/*
 * Keeps a list of rows of which at most one is the choice, and shows that choice as the control's
 * own text. m_curSel holds its index (-1 for none), so each method that inserts, moves or removes
 * rows renumbers them and adjusts m_curSel in the same call. Mouse, wheel and keys are routed by
 * DoEvent to Activate, CloseDropDown or SelectItem, and SelectItem is where a changed choice is
 * announced. m_window is non-null while the drop-down is open; it steers painting and event
 * handling, and decides whether rows may be added.
 */
#include "ui/toolkit/controls/combo_ui.h"

#include <algorithm>

#include "ui/toolkit/controls/combo_drop_wnd.h"
#include "ui/toolkit/core/hover_state.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

CComboUI::CComboUI() {
  m_ListInfo.uTextStyle = DT_VCENTER | DT_SINGLELINE;
  // The header gives m_textPadding no initial value, so it has to be set here before the first
  // paint.
  m_textPadding = RECT{4, 0, 4, 0};
}

CComboUI::~CComboUI() {
  // The drop-down holds our rows; take them back before they are deleted.
  if (m_window != nullptr) {
    // m_window is cleared first so that the combo already counts as closed for whatever Detach or
    // DestroyWindow calls back. The local copy is needed because both calls still have to reach
    // the window.
    CComboDropWnd* window = m_window;
    m_window = nullptr;
    window->Detach();
    DestroyWindow(window->GetHWND());
  }
}

std::string_view CComboUI::GetClass() const { return "ComboUI"; }

void* CComboUI::GetInterface(std::string_view name) {
  if (name == "Combo") return this;
  // The cast matters: IListOwnerUI is the second base and lies at another address than the object
  // itself. A void* cannot be adjusted later, so the caller must cast it back to exactly this
  // type.
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

// Returns true when the drop-down is already open, without a second "dropdown". It needs a manager
// with a paint window, so a combo that is not yet in a window stays closed.
bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_window != nullptr) return true;
  if (m_manager == nullptr || m_manager->GetPaintWindow() == nullptr) return false;
  m_window = CComboDropWnd::Open(this);
  if (m_window == nullptr) return false;
  // Sent after m_window is set, so IsDropped is already true and AddAt refuses new rows from here
  // on; rows must be filled in before the combo is opened.
  m_manager->SendNotify(this, "dropdown");
  Invalidate();
  return true;
}

// Leaves m_window as it is; the pointer is cleared by OnDropClosed, which the drop-down can call
// as a friend class.
void CComboUI::CloseDropDown() {
  if (m_window == nullptr) return;
  DestroyWindow(m_window->GetHWND());
}

// The hot bit is kept, since the mouse may still be over the control. The repaint is needed
// because the pushed look depends on m_window.
void CComboUI::OnDropClosed() {
  m_window = nullptr;
  m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  Invalidate();
}

std::string CComboUI::GetText() const {
  if (m_curSel < 0) return {};
  CControlUI* item = GetItemAt(m_curSel);
  return item != nullptr ? item->GetText() : std::string();
}

void CComboUI::SetEnabled(bool enabled) {
  CContainerUI::SetEnabled(enabled);
  if (!IsEnabled()) m_buttonState = 0;
}

// Tells the rows from `from` to the end their current position. Children that are not list items
// are skipped but still use up an index; a `from` equal to the count does nothing.
void CComboUI::Reindex(int from) {
  for (int i = std::max(from, 0); i < GetCount(); ++i) {
    if (IListItemUI* item = AsListItem(GetItemAt(i))) item->SetIndex(i);
  }
}

bool CComboUI::SetItemIndex(CControlUI* control, int index) {
  const int old = GetItemIndex(control);
  if (old < 0 || !CContainerUI::SetItemIndex(control, index)) return false;
  // Rows before both positions have not moved. Moving row 4 to 1 shifts rows 1 to 4, so
  // renumbering starts at 1.
  Reindex(std::min(old, index));
  // The move may have shifted the chosen row, so it is found again by its selected flag instead of
  // by arithmetic. The choice itself is the same, hence no "itemselect".
  if (m_curSel >= 0) {
    for (int i = 0; i < GetCount(); ++i) {
      IListItemUI* item = AsListItem(GetItemAt(i));
      if (item != nullptr && item->IsSelected()) m_curSel = i;
    }
  }
  return true;
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// `index` may equal the count, which appends. The checks and the base call come first, so a
// refused row changes neither owner, numbering nor selection.
bool CComboUI::AddAt(CControlUI* control, int index) {
  // The open drop-down lays the rows out; changing them under it is refused.
  if (control == nullptr || m_window != nullptr) return false;
  if (index < 0 || index > GetCount()) return false;
  if (!CContainerUI::AddAt(control, index)) return false;
  IListItemUI* item = AsListItem(control);
  if (item != nullptr) item->SetOwner(this);
  Reindex(index);
  // Keeps m_curSel on the same row: with row 2 chosen, an insertion at 1 or 2 makes it 3, while
  // one at 3 leaves it at 2.
  if (m_curSel >= index) ++m_curSel;
  // A row marked selected by its layout becomes the selection.
  if (m_curSel < 0 && item != nullptr && item->IsSelected()) m_curSel = index;
  return true;
}

bool CComboUI::Remove(CControlUI* control) {
  const int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

// Unlike AddAt, removal is not refused while the drop-down is open: it closes it first, so that
// the borrowed rows are back before one is taken out. This happens even if the index then proves
// invalid.
bool CComboUI::RemoveAt(int index) {
  if (m_window != nullptr) CloseDropDown();
  if (!CContainerUI::RemoveAt(index)) return false;
  Reindex(index);
  // With row 3 chosen, removing row 1 makes m_curSel 2, and removing row 3 makes it -1. Neither
  // sends "itemselect"; that comes from SelectItem.
  if (index == m_curSel) {
    m_curSel = -1;
  } else if (index < m_curSel) {
    --m_curSel;
  }
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  if (m_window != nullptr) CloseDropDown();
  m_curSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

TListInfoUI* CComboUI::GetListInfo() { return &m_ListInfo; }

int CComboUI::GetCurSel() const { return m_curSel; }

// Choosing the current index again returns true and sends nothing. Otherwise the old row is
// deselected first, even if the new one turns out to be hidden, disabled or no list item. With row
// 2 chosen and row 5 disabled, SelectItem(5) leaves no selection, sends "itemselect" with -1 and
// 2, and returns false.
bool CComboUI::SelectItem(int index, bool /*bTakeFocus*/) {
  if (index == m_curSel) return true;
  const int old = m_curSel;
  if (m_curSel >= 0) {
    if (IListItemUI* item = AsListItem(GetItemAt(m_curSel))) item->Select(false);
    m_curSel = -1;
  }
  CControlUI* control = GetItemAt(index);
  IListItemUI* item = AsListItem(control);
  bool selected = false;
  if (item != nullptr && control->IsVisible() && control->IsEnabled()) {
    // Set before Select, so that a row calling back into SelectItem with this index would return
    // at once instead of recursing. It is undone when the row refuses.
    m_curSel = index;
    selected = item->Select(true);
    if (!selected) m_curSel = -1;
  }
  if (selected && m_window != nullptr) m_window->EnsureVisible(index);
  Invalidate();
  // Compares the final state with the old one, so the loss of a selection is announced as well as
  // a new one.
  if (m_curSel != old && m_manager != nullptr) {
    m_manager->SendNotify(this, "itemselect", static_cast<WPARAM>(m_curSel), old);
  }
  return selected;
}

// Walks from `start` in one direction without wrapping round. With row 1 chosen and row 2
// disabled, Down starts at 2 and returns 3. A start outside the rows gives -1, so Up on row 0
// changes nothing, and Down without a selection starts at row 0.
int CComboUI::FindSelectable(int start, bool forward) const {
  for (int i = start; i >= 0 && i < GetCount(); i += forward ? 1 : -1) {
    CControlUI* control = GetItemAt(i);
    if (AsListItem(control) != nullptr && control->IsVisible() && control->IsEnabled()) return i;
  }
  return -1;
}

void CComboUI::DoEvent(TEventUI& event) {
  // Rows borrowed by the open drop-down pass their wheel to us; it scrolls
  // the drop-down rather than changing the choice.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_window != nullptr && event.pSender != nullptr &&
      event.pSender != this) {
    m_window->Scroll(LOWORD(event.wParam) == SB_LINEUP);
    return;
  }
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        if (m_window != nullptr) {
          CloseDropDown();
        } else {
          Activate();
        }
      }
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      if (event.chKey == VK_UP) {
        const int index = FindSelectable(m_curSel - 1, false);
        if (index >= 0) SelectItem(index);
        return;
      }
      if (event.chKey == VK_DOWN) {
        const int index = FindSelectable(m_curSel + 1, true);
        if (index >= 0) SelectItem(index);
        return;
      }
      if (event.chKey == VK_F4 || event.chKey == VK_SPACE) {
        Activate();
        return;
      }
      break;
    case UIEVENT_SCROLLWHEEL: {
      if (!IsEnabled()) return;
      const bool up = LOWORD(event.wParam) == SB_LINEUP;
      // Wheel up means a lower index, so both the step and the search direction follow `up`; the
      // ends of the list stop it just as with the keys.
      const int index = FindSelectable(m_curSel + (up ? -1 : 1), !up);
      if (index >= 0) SelectItem(index);
      return;
    }
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (TrackHover(m_buttonState, event.Type, IsEnabled())) Invalidate();
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

// The drop-box settings do not touch what the combo paints itself, so their setters cause no
// repaint, unlike the ones below.
std::string CComboUI::GetDropBoxAttributeList() const { return m_dropBoxAttributes; }
void CComboUI::SetDropBoxAttributeList(std::string_view list) { m_dropBoxAttributes = list; }
SIZE CComboUI::GetDropBoxSize() const { return m_dropBoxSize; }
void CComboUI::SetDropBoxSize(SIZE size) { m_dropBoxSize = size; }
RECT CComboUI::GetTextPadding() const { return m_textPadding; }
void CComboUI::SetTextPadding(RECT padding) {
  m_textPadding = padding;
  Invalidate();
}
void CComboUI::SetNormalImage(std::string_view image) {
  m_images.Set(ImageState::kNormal, image);
  Invalidate();
}
void CComboUI::SetHotImage(std::string_view image) {
  m_images.Set(ImageState::kHot, image);
  Invalidate();
}
void CComboUI::SetPushedImage(std::string_view image) {
  m_images.Set(ImageState::kPushed, image);
  Invalidate();
}
void CComboUI::SetFocusedImage(std::string_view image) {
  m_images.Set(ImageState::kFocused, image);
  Invalidate();
}
void CComboUI::SetDisabledImage(std::string_view image) {
  m_images.Set(ImageState::kDisabled, image);
  Invalidate();
}
void CComboUI::SetItemShowHtml(bool showHtml) {
  m_ListInfo.bShowHtml = showHtml;
  Invalidate();
}

// A fixed height of 0 means automatic: the height of a text with an ascender and a descender, plus
// 12. A text height of 16 gives 28. The width stays as fixed, whatever the rows contain.
SIZE CComboUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_fixedSize;
  if (sz.cy == 0) {
    sz.cy = CRenderEngine::MeasureText(m_manager, "Ag", m_ListInfo.nFont, false).cy + 12;
  }
  return sz;
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
  // The rows are laid out by the drop-down, never inside the combo.
  CControlUI::SetPos(rc, needInvalidate);
}

// Skips the container's version, in line with SetPos and DoPaint: rows have no place inside the
// combo, so a search must not descend into them.
CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  return CControlUI::FindControl(proc, data, flags);
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "textpadding") {
    SetTextPadding(ParseRect(value));
  } else if (std::optional<ImageState> state = m_images.StateOfAttribute(name)) {
    m_images.Set(*state, value);
    Invalidate();
  } else if (name == "dropbox") {
    SetDropBoxAttributeList(value);
  } else if (name == "dropboxsize") {
    SetDropBoxSize(ParseSize(value));
  } else if (SetListInfoAttribute(m_ListInfo, name, value)) {
    Invalidate();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CComboUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  // Only the control itself: its rows belong to the drop-down's painting.
  CControlUI::DoPaint(ctx, rcPaint);
}

void CComboUI::PaintStatusImage(CRenderContext& ctx) {
  // The drop-down being open is the pushed state.
  const std::string& image = m_images.Choose(!IsEnabled(), m_window != nullptr,
                                             (m_buttonState & UISTATE_HOT) != 0, IsFocused());
  if (!image.empty()) DrawImage(ctx, image);
}

void CComboUI::PaintText(CRenderContext& ctx) {
  const std::string text = GetText();
  if (text.empty()) return;
  RECT rc = m_itemRect;
  rc.left += m_textPadding.left;
  rc.top += m_textPadding.top;
  rc.right -= m_textPadding.right;
  rc.bottom -= m_textPadding.bottom;
  const DWORD color = IsEnabled() ? m_ListInfo.dwTextColor : m_ListInfo.dwDisabledTextColor;
  const UINT style = DT_SINGLELINE | m_ListInfo.uTextStyle;
  // Holds the clip until the function returns, so text longer than the padded box is cut at its
  // edge.
  CRenderClip clip(ctx, rc);
  if (m_ListInfo.bShowHtml) {
    CRenderEngine::DrawHtmlText(ctx, m_manager, rc, text, color, nullptr, m_ListInfo.nFont, style);
  } else {
    CRenderEngine::DrawText(ctx, m_manager, rc, text, color, m_ListInfo.nFont, style);
  }
}

}  // namespace zt
