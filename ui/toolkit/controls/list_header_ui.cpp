#include "ui/toolkit/controls/list_header_ui.h"

#include <cstdio>

#include "ui/toolkit/core/hover_state.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

std::string_view CListHeaderUI::GetClass() const { return "ListHeaderUI"; }

void* CListHeaderUI::GetInterface(std::string_view name) {
  if (name == "ListHeader") return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE sz = m_cxyFixed;
  if (sz.cy != 0) return sz;
  sz.cy = m_items.empty() ? 24 : 0;
  for (CControlUI* item : m_items) {
    const SIZE s = item->EstimateSize(available);
    if (s.cy > sz.cy) sz.cy = s.cy;
  }
  return sz;
}

CListHeaderItemUI::CListHeaderItemUI() : m_uTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE) {
  m_cxyFixed.cx = 100;
}

std::string_view CListHeaderItemUI::GetClass() const { return "ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(std::string_view name) {
  if (name == "ListHeaderItem") return this;
  return CControlUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetControlFlags() const {
  return IsEnabled() && m_iSepWidth != 0 ? static_cast<UINT>(UIFLAG_SETCURSOR) : 0u;
}

void CListHeaderItemUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}
void CListHeaderItemUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}
void CListHeaderItemUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}
void CListHeaderItemUI::SetShowHtml(bool show) {
  m_bShowHtml = show;
  Invalidate();
}
void CListHeaderItemUI::SetDragable(bool dragable) {
  m_bDragable = dragable;
  if (!m_bDragable) m_uButtonState &= ~UISTATE_CAPTURED;
}
void CListHeaderItemUI::SetSepWidth(int width) { m_iSepWidth = width; }

SIZE CListHeaderItemUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_cxyFixed;
  if (sz.cy == 0) sz.cy = CRenderEngine::MeasureText(m_pManager, "Ag", m_iFont, false).cy + 8;
  return sz;
}

RECT CListHeaderItemUI::GetThumbRect() const {
  if (m_iSepWidth >= 0)
    return RECT{m_rcItem.right - m_iSepWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
  return RECT{m_rcItem.left, m_rcItem.top, m_rcItem.left - m_iSepWidth, m_rcItem.bottom};
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      if (m_bDragable && PtInRect(GetThumbRect(), event.ptMouse)) {
        m_uButtonState |= UISTATE_CAPTURED;
        m_ptLastMouse = event.ptMouse;
      } else {
        m_uButtonState |= UISTATE_PUSHED;
        if (m_pManager != nullptr) m_pManager->SendNotify(this, "headerclick");
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        if (GetParent() != nullptr) GetParent()->NeedParentUpdate();
      } else if ((m_uButtonState & UISTATE_PUSHED) != 0) {
        m_uButtonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_CAPTURELOST:
      if ((m_uButtonState & (UISTATE_PUSHED | UISTATE_CAPTURED)) != 0) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        const int dx = m_iSepWidth >= 0 ? event.ptMouse.x - m_ptLastMouse.x
                                        : m_ptLastMouse.x - event.ptMouse.x;
        int width = m_cxyFixed.cx + dx;
        if (width < 16) width = 16;
        if (width != m_cxyFixed.cx) {
          m_ptLastMouse = event.ptMouse;
          SetFixedWidth(width);
          if (GetParent() != nullptr) GetParent()->NeedParentUpdate();
        }
      }
      return;
    case UIEVENT_SETCURSOR:
      if (IsEnabled() && m_bDragable && PtInRect(GetThumbRect(), event.ptMouse)) {
        SetCursorShape(CursorShape::kSizeWE);
      } else {
        SetCursorShape(CursorShape::kArrow);
      }
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (TrackHover(m_uButtonState, event.Type, IsEnabled())) Invalidate();
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "dragable") {
    SetDragable(ParseBool(value));
  } else if (name == "sepwidth") {
    SetSepWidth(ParseInt(value));
  } else if (name == "align") {
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value == "left") m_uTextStyle |= DT_LEFT;
    if (value == "center") m_uTextStyle |= DT_CENTER;
    if (value == "right") m_uTextStyle |= DT_RIGHT;
  } else if (name == "endellipsis") {
    if (ParseBool(value)) {
      m_uTextStyle |= DT_END_ELLIPSIS;
    } else {
      m_uTextStyle &= ~DT_END_ELLIPSIS;
    }
  } else if (name == "font") {
    SetFont(ParseInt(value));
  } else if (name == "textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == "textpadding") {
    m_rcTextPadding = ParseRect(value);
  } else if (name == "showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (std::optional<ImageState> state = m_images.StateOfAttribute(name)) {
    m_images.Set(*state, value);
  } else if (name == "sepimage") {
    SetSepImage(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CListHeaderItemUI::PaintStatusImage(CRenderContext& ctx) {
  // A header item has no disabled or focused look.
  const std::string& image = m_images.Choose(false, (m_uButtonState & UISTATE_PUSHED) != 0,
                                             (m_uButtonState & UISTATE_HOT) != 0, false);
  if (!image.empty()) DrawImage(ctx, image);
  if (!m_sSepImage.empty()) {
    const RECT thumb = GetThumbRect();
    char dest[96];
    std::snprintf(dest, sizeof dest, "dest='%d,%d,%d,%d'", thumb.left - m_rcItem.left,
                  thumb.top - m_rcItem.top, thumb.right - m_rcItem.left,
                  thumb.bottom - m_rcItem.top);
    DrawImage(ctx, m_sSepImage, dest);
  }
}

void CListHeaderItemUI::PaintText(CRenderContext& ctx) {
  if (m_sText.empty()) return;
  DWORD color = m_dwTextColor;
  if (color == 0 && m_pManager != nullptr) color = m_pManager->GetDefaultFontColor();
  RECT rc = m_rcItem;
  rc.left += m_rcTextPadding.left;
  rc.top += m_rcTextPadding.top;
  rc.right -= m_rcTextPadding.right;
  rc.bottom -= m_rcTextPadding.bottom;
  if (m_bShowHtml) {
    CRenderEngine::DrawHtmlText(ctx, m_pManager, rc, m_sText, color, nullptr, m_iFont,
                                m_uTextStyle);
  } else {
    CRenderEngine::DrawText(ctx, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
  }
}

}  // namespace zt
