/*
 * Makes a container behave as a selectable list row. Input arrives at DoEvent, which handles
 * presses, hover and Return itself and hands other events to the owner list, or to the container
 * base when the row has no owner. Selection lives in m_bSelected and is reported to the owner by
 * index, so SetOwner and SetIndex must have run before a selection can reach the list. Painting
 * puts the state background from the owner's TListInfoUI down first and the container's own
 * painting over it.
 */
#include "ui/toolkit/list_container_element_ui.h"

#include "ui/toolkit/paint_manager_ui.h"
#include "ui/toolkit/render_engine.h"
#include "ui/toolkit/window_messages.h"

namespace zt {

CListContainerElementUI::CListContainerElementUI() = default;

std::string_view CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(std::string_view name) {
  // The caller gets a bare void pointer, so it must already point at the IListItemUI base, whose
  // address differs from that of the whole object.
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListContainerElement") return this;
  return CContainerUI::GetInterface(name);
}

UINT CListContainerElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

bool CListContainerElementUI::Activate() {
  if (!CContainerUI::Activate()) return false;
  if (m_pManager != nullptr) m_pManager->SendNotify(this, "itemactivate");
  return true;
}

int CListContainerElementUI::GetIndex() const { return m_iIndex; }
void CListContainerElementUI::SetIndex(int index) { m_iIndex = index; }
IListOwnerUI* CListContainerElementUI::GetOwner() { return m_pOwner; }

void CListContainerElementUI::SetOwner(CControlUI* owner) {
  m_pOwner =
      owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

bool CListContainerElementUI::IsSelected() const { return m_bSelected; }

bool CListContainerElementUI::Select(bool bSelect) {
  if (bSelect && !IsEnabled()) return false;
  if (bSelect == m_bSelected) return true;
  // Set before the owner is told: if the owner selects this row again in turn, that call ends at
  // the equality test above instead of recursing.
  m_bSelected = bSelect;
  if (bSelect && m_pOwner != nullptr) m_pOwner->SelectItem(m_iIndex);
  Invalidate();
  return true;
}

bool CListContainerElementUI::IsExpanded() const { return false; }
bool CListContainerElementUI::Expand(bool) { return false; }

void CListContainerElementUI::DrawItemText(CRenderContext&, const RECT&) {}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
  if (!IsMouseEnabled() && mouse) {
    if (m_pOwner != nullptr) {
      m_pOwner->DoEvent(event);
    } else {
      CContainerUI::DoEvent(event);
    }
    return;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) Activate();
      return;
    case UIEVENT_KEYDOWN:
      // Return on a disabled row, like other keys, leaves the switch and goes to the owner.
      if (IsEnabled() && event.chKey == VK_RETURN) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        Select();
        if (m_pManager != nullptr) m_pManager->SendNotify(this, "itemclick");
      }
      return;
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) Select();
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Tests the flag, not IsEnabled, so a row disabled while hovered still loses its hot state
      // when the pointer leaves.
      if ((m_uButtonState & UISTATE_HOT) != 0) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    default:
      break;
  }
  if (m_pOwner != nullptr) {
    m_pOwner->DoEvent(event);
  } else {
    CContainerUI::DoEvent(event);
  }
}

void CListContainerElementUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selected") {
    Select(value == "true");
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CListContainerElementUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  RECT paint;
  if (!IntersectRect(&paint, rcPaint, m_rcItem)) return;
  {
    // The inner block ends this clip before the base class paints.
    CRenderClip clip(ctx, m_rcItem);
    DrawItemBk(ctx, m_rcItem);
  }
  CContainerUI::DoPaint(ctx, rcPaint);
}

void CListContainerElementUI::DrawItemBk(CRenderContext& ctx, const RECT& rcItem) {
  if (m_pOwner == nullptr) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  DWORD color = 0;
  std::string image;
  // The order sets the priority: a disabled row that is also selected shows the disabled look, and
  // a selected row ignores hover.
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
    color = info->dwBkColor;
    image = info->sBkImage;
  }
  if (color != 0) CRenderEngine::DrawColor(ctx, rcItem, color);
  if (!image.empty()) DrawImage(ctx, image);
  if (info->dwLineColor != 0) {
    // The separator takes the row's last pixel line: for a row from 20 to 44 it covers 43 to 44.
    RECT line{rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom};
    CRenderEngine::DrawColor(ctx, line, info->dwLineColor);
  }
}

}  // namespace zt
