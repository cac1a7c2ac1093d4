/*
 * Holds the row behaviour shared by text rows and container rows, as a template over the control
 * class. Input arrives in DoEvent, which selects, activates or tracks hover itself and hands the
 * rest to the owner. Selection lives both in the row's flag and in the owner, so Select updates
 * the flag and then tells the owner by index. The index and owner must therefore be set before a
 * selection can reach the list.
 */
#include "ui/toolkit/controls/list_row_ui.h"

#include "ui/toolkit/core/hover_state.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

template <class Base>
CListRowUI<Base>::CListRowUI(bool repaintAfterInput, bool returnNeedsKeyboard)
    : m_repaintAfterInput(repaintAfterInput), m_returnNeedsKeyboard(returnNeedsKeyboard) {}

template <class Base>
void* CListRowUI<Base>::GetInterface(std::string_view name) {
  // The conversion to the interface must happen before the pointer becomes void, since callers
  // cast it straight back to IListItemUI.
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  return Base::GetInterface(name);
}

template <class Base>
UINT CListRowUI<Base>::GetControlFlags() const {
  return UIFLAG_WANTRETURN;
}

template <class Base>
bool CListRowUI<Base>::Activate() {
  // The base can refuse the activation, and then no notification is sent.
  if (!Base::Activate()) return false;
  if (this->m_manager != nullptr) this->m_manager->SendNotify(this, "itemactivate");
  return true;
}

template <class Base>
int CListRowUI<Base>::GetIndex() const {
  return m_index;
}

template <class Base>
void CListRowUI<Base>::SetIndex(int index) {
  m_index = index;
}

template <class Base>
IListOwnerUI* CListRowUI<Base>::GetOwner() {
  return m_owner;
}

template <class Base>
void CListRowUI<Base>::SetOwner(CControlUI* owner) {
  // An owner without the "IListOwner" interface is expected to yield null, which leaves the row
  // without an owner.
  m_owner =
      owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

template <class Base>
bool CListRowUI<Base>::IsSelected() const {
  return m_selected;
}

template <class Base>
bool CListRowUI<Base>::Select(bool bSelect) {
  // Only selecting is refused while disabled; a disabled row can still be deselected.
  if (bSelect && !this->IsEnabled()) return false;
  if (bSelect == m_selected) return true;
  // The flag is set before the owner is told, so if the owner calls Select on this row again, the
  // equality test above ends the call instead of recursing. Deselecting does not call the owner.
  m_selected = bSelect;
  if (bSelect && m_owner != nullptr) m_owner->SelectItem(m_index);
  this->Invalidate();
  return true;
}

template <class Base>
bool CListRowUI<Base>::IsExpanded() const {
  return false;
}

template <class Base>
bool CListRowUI<Base>::Expand(bool) {
  return false;
}

template <class Base>
void CListRowUI<Base>::PassOn(TEventUI& event) {
  if (m_owner != nullptr) {
    m_owner->DoEvent(event);
  } else {
    Base::DoEvent(event);
  }
}

template <class Base>
void CListRowUI<Base>::DoEvent(TEventUI& event) {
  // Mouse events go on to the owner before any of the handling below, so such a row is neither
  // selected nor made hot by them.
  if (!this->IsMouseEnabled() && IsMouseEvent(event.Type)) {
    PassOn(event);
    return;
  }
  const bool enabled = this->IsEnabled();
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (enabled) {
        Activate();
        if (m_repaintAfterInput) this->Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      // Return that does not activate the row leaves the switch and reaches the owner like other
      // keys.
      if (enabled && event.chKey == VK_RETURN &&
          (!m_returnNeedsKeyboard || this->IsKeyboardEnabled())) {
        Activate();
        if (m_repaintAfterInput) this->Invalidate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
      if (enabled) {
        // Selecting comes first, so a handler of "itemclick" already sees this row as selected.
        Select();
        if (this->m_manager != nullptr) this->m_manager->SendNotify(this, "itemclick");
        // Select repaints only on a change, so this covers a press on a row that was already
        // selected.
        if (m_repaintAfterInput) this->Invalidate();
      }
      return;
    case UIEVENT_RBUTTONDOWN:
      // A right press selects the row, so a context menu acts on the row
      // under the pointer; it is not a click.
      if (enabled) {
        Select();
        if (m_repaintAfterInput) this->Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      // Releases and moves end here and do not reach the owner.
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (TrackHover(m_buttonState, event.Type, enabled)) this->Invalidate();
      return;
    default:
      break;
  }
  PassOn(event);
}

template <class Base>
void CListRowUI<Base>::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selected") {
    // Only the exact text "true" selects; every other value deselects.
    Select(value == "true");
  } else {
    Base::SetAttribute(name, value);
  }
}

template <class Base>
void CListRowUI<Base>::DrawRowBk(CRenderContext& ctx, const RECT& rcItem, DWORD normalColor,
                                 const std::string& normalImage) {
  if (m_owner == nullptr) return;
  const TListInfoUI* info = m_owner->GetListInfo();
  DWORD color = 0;
  std::string image;
  // The first matching state wins: a row both selected and hot gets the selected look, and a
  // disabled one the disabled look.
  if (!this->IsEnabled()) {
    color = info->dwDisabledBkColor;
    image = info->sDisabledImage;
  } else if (IsSelected()) {
    color = info->dwSelectedBkColor;
    image = info->sSelectedImage;
  } else if ((m_buttonState & UISTATE_HOT) != 0) {
    color = info->dwHotBkColor;
    image = info->sHotImage;
  } else {
    color = normalColor;
    image = normalImage;
  }
  // Colour goes under the image, and zero or an empty name skips that layer. There is no fallback
  // to the normal look when a state has neither.
  if (color != 0) CRenderEngine::DrawColor(ctx, rcItem, color);
  if (!image.empty()) this->DrawImage(ctx, image);
  if (info->dwLineColor != 0) {
    // The line takes the last pixel row inside the item: for a bottom of 24 it covers 23 to 24. It
    // is drawn last so that the background does not hide it.
    RECT line{rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom};
    CRenderEngine::DrawColor(ctx, line, info->dwLineColor);
  }
}

// The member bodies are in this file, so each base used for a row needs an instantiation here and
// a matching extern declaration in the header.
template class CListRowUI<CControlUI>;
template class CListRowUI<CContainerUI>;

}  // namespace zt
