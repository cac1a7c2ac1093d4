/*
 * Carries the behaviour of a list row that is a single control without children. DoEvent turns
 * presses into a selection and a notification and tracks hover in m_uButtonState; DoPaint then
 * reads that state, with the enabled and selected flags, to choose the background before it calls
 * DrawItemText. Colours, images, font and padding come from the owner's TListInfoUI, so a row
 * without an owner draws no background and falls back to default text values.
 */
#include "ui/toolkit/list_element_ui.h"

#include "ui/toolkit/paint_manager_ui.h"
#include "ui/toolkit/render_engine.h"
#include "ui/toolkit/window_messages.h"

namespace zt {

CListElementUI::CListElementUI() = default;

std::string_view CListElementUI::GetClass() const { return "ListElementUI"; }

void* CListElementUI::GetInterface(std::string_view name) {
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListElement") return this;
  return CControlUI::GetInterface(name);
}

UINT CListElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

void CListElementUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // While disabled the row ignores the pointer entering it, so a hot flag kept from before could
  // be out of date. Cleared here, the row comes back in its normal look until the pointer enters
  // again.
  if (!IsEnabled()) m_uButtonState = 0;
}

bool CListElementUI::Activate() {
  // When the base class refuses the activation, no notification is sent.
  if (!CControlUI::Activate()) return false;
  if (m_pManager != nullptr) m_pManager->SendNotify(this, "itemactivate");
  return true;
}

int CListElementUI::GetIndex() const { return m_iIndex; }
void CListElementUI::SetIndex(int index) { m_iIndex = index; }
IListOwnerUI* CListElementUI::GetOwner() { return m_pOwner; }

void CListElementUI::SetOwner(CControlUI* owner) {
  // GetInterface returns a void pointer that is cast directly, so the owner must answer
  // "IListOwner" with its IListOwnerUI base. A control that answers null leaves the row without an
  // owner.
  m_pOwner =
      owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

bool CListElementUI::IsSelected() const { return m_bSelected; }

bool CListElementUI::Select(bool bSelect) {
  if (bSelect && !IsEnabled()) return false;
  if (bSelect == m_bSelected) return true;
  m_bSelected = bSelect;
  // Only selecting is passed on; deselecting changes this row alone, so an owner can clear the old
  // row without being called back.
  if (bSelect && m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex);
  Invalidate();
  return true;
}

bool CListElementUI::IsExpanded() const { return false; }
bool CListElementUI::Expand(bool) { return false; }

void CListElementUI::Invalidate() { CControlUI::Invalidate(); }

void CListElementUI::DoEvent(TEventUI& event) {
  const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
  if (!IsMouseEnabled() && mouse) {
    if (m_pOwner != nullptr) {
      m_pOwner->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
    return;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      // If any of these conditions fails, the key is not swallowed but goes on to the owner below.
      if (IsKeyboardEnabled() && IsEnabled() && event.chKey == VK_RETURN) {
        Activate();
        Invalidate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        // The selection is made before "itemclick" is sent, and pressing a row that is already
        // selected still sends it.
        Select();
        if (m_pManager != nullptr) m_pManager->SendNotify(this, "itemclick");
        Invalidate();
      }
      return;
    case UIEVENT_RBUTTONDOWN:
      // A right press selects the row, so a context menu acts on the row
      // under the pointer; it is not a click.
      if (IsEnabled()) {
        Select();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if ((m_uButtonState & UISTATE_HOT) != 0) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    default:
      break;
  }
  if (m_pOwner != nullptr) {
    m_pOwner->DoEvent(event);
  } else {
    CControlUI::DoEvent(event);
  }
}

void CListElementUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selected") {
    Select(value == "true");
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CListElementUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  // The overlap is kept in m_rcPaint and decides whether to draw at all; the drawing itself uses
  // the full row rectangle, so backgrounds and text do not shift with the dirty area.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
  CRenderClip clip(ctx, m_rcItem);
  DrawItemBk(ctx, m_rcItem);
  DrawItemText(ctx, m_rcItem);
}

void CListElementUI::DrawItemBk(CRenderContext& ctx, const RECT& rcItem) {
  if (m_pOwner == nullptr) return;
  TListInfoUI* info = m_pOwner->GetListInfo();
  DWORD color = 0;
  std::string image;
  if (!IsEnabled()) {
    color = info->dwDisabledBkColor;
    image = info->sDisabledImage;
  } else if (IsSelected()) {
    color = info->dwSelectedBkColor;
    image = info->sSelectedImage;
  } else if ((m_uButtonState & UISTATE_HOT) != 0) {
    color = info->dwHotBkColor;
    image = info->sHotImage;
  } else {
    // Only the normal state honours the row's own look. Colour and image fall back separately: a
    // row with its own image but colour 0 gets the list's colour under that image.
    color = GetBkColor() != 0 ? GetBkColor() : info->dwBkColor;
    image = GetBkImage().empty() ? info->sBkImage : GetBkImage();
  }
  if (color != 0) CRenderEngine::DrawColor(ctx, rcItem, color);
  if (!image.empty()) DrawImage(ctx, image);
  if (info->dwLineColor != 0) {
    RECT line{rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom};
    CRenderEngine::DrawColor(ctx, line, info->dwLineColor);
  }
}

DWORD CListElementUI::ItemTextColor() const {
  if (m_pOwner == nullptr) return 0xFF000000;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  if (!IsEnabled()) return info->dwDisabledTextColor;
  if (IsSelected()) return info->dwSelectedTextColor;
  if ((m_uButtonState & UISTATE_HOT) != 0) return info->dwHotTextColor;
  return info->dwTextColor;
}

int CListElementUI::DefaultRowHeight() {
  const TListInfoUI* info = m_pOwner != nullptr ? m_pOwner->GetListInfo() : nullptr;
  const int font = info != nullptr ? info->nFont : -1;
  // A fixed sample with a tall letter and a descender is measured instead of the row's text, so
  // the height does not depend on the content. With a measured height of 16 and text padding of 2
  // above and below, the row becomes 16 + 8 + 4 = 28.
  const SIZE sz = CRenderEngine::MeasureText(m_pManager, "Ag", font, false);
  int height = sz.cy + 8;
  if (info != nullptr) height += info->rcTextPadding.top + info->rcTextPadding.bottom;
  return height;
}

}  // namespace zt
