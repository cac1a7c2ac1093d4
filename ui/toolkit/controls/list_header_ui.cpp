/*
 * Sizes and paints the header and turns mouse input on a column into either a press or a resize. A
 * button press on the separator strip sets the captured bit, and moves then change the item's
 * fixed width and ask the parent for a new layout; a press elsewhere sets the pushed bit and sends
 * the notification. Release or loss of capture clears these bits. The strip comes from one
 * function, used for hit testing, the cursor and the separator image, so the three agree.
 */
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

// A fixed height wins outright; otherwise the tallest item decides. Items of 20 and 26 give 26,
// and the 24 applies only when there are none. The width is the fixed one in either case.
SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE sz = m_fixedSize;
  if (sz.cy != 0) return sz;
  sz.cy = m_items.empty() ? 24 : 0;
  for (CControlUI* item : m_items) {
    const SIZE s = item->EstimateSize(available);
    if (s.cy > sz.cy) sz.cy = s.cy;
  }
  return sz;
}

CListHeaderItemUI::CListHeaderItemUI() : m_textStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE) {
  m_fixedSize.cx = 100;
}

std::string_view CListHeaderItemUI::GetClass() const { return "ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(std::string_view name) {
  if (name == "ListHeaderItem") return this;
  return CControlUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetControlFlags() const {
  // A separator width of zero leaves nothing to grab, so the item then asks for no cursor
  // handling.
  return IsEnabled() && m_sepWidth != 0 ? static_cast<UINT>(UIFLAG_SETCURSOR) : 0u;
}

void CListHeaderItemUI::SetTextStyle(UINT style) {
  m_textStyle = style;
  Invalidate();
}
void CListHeaderItemUI::SetTextColor(DWORD color) {
  m_textColor = color;
  Invalidate();
}
void CListHeaderItemUI::SetFont(int index) {
  m_font = index;
  Invalidate();
}
void CListHeaderItemUI::SetShowHtml(bool show) {
  m_showHtml = show;
  Invalidate();
}
void CListHeaderItemUI::SetDragable(bool dragable) {
  m_dragable = dragable;
  // Turning dragging off in the middle of a drag ends it, so later moves no longer resize the
  // column.
  if (!m_dragable) m_buttonState &= ~UISTATE_CAPTURED;
}
void CListHeaderItemUI::SetSepWidth(int width) { m_sepWidth = width; }

SIZE CListHeaderItemUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_fixedSize;
  // Without a fixed height, one line in the item's font plus 8 pixels is used.
  if (sz.cy == 0) sz.cy = CRenderEngine::MeasureText(m_manager, "Ag", m_font, false).cy + 8;
  return sz;
}

// The sign of the separator width picks the edge. For an item from 100 to 200, a width of 4 gives
// the strip 196 to 200 at the right, and -4 gives 100 to 104 at the left.
RECT CListHeaderItemUI::GetThumbRect() const {
  if (m_sepWidth >= 0)
    return RECT{m_itemRect.right - m_sepWidth, m_itemRect.top, m_itemRect.right, m_itemRect.bottom};
  return RECT{m_itemRect.left, m_itemRect.top, m_itemRect.left - m_sepWidth, m_itemRect.bottom};
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      if (m_dragable && PtInRect(GetThumbRect(), event.ptMouse)) {
        m_buttonState |= UISTATE_CAPTURED;
        // Moves are measured from this point, so it must be set when the drag starts.
        m_lastMousePos = event.ptMouse;
      } else {
        m_buttonState |= UISTATE_PUSHED;
        // The notification goes out on the press, not on the release, and a press that starts a
        // resize sends none.
        if (m_manager != nullptr) m_manager->SendNotify(this, "headerclick");
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      // Captured and pushed are set by different branches of the press, so the release finishes
      // whichever action was begun.
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        m_buttonState &= ~UISTATE_CAPTURED;
        if (GetParent() != nullptr) GetParent()->NeedParentUpdate();
      } else if ((m_buttonState & UISTATE_PUSHED) != 0) {
        m_buttonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_CAPTURELOST:
      // No release follows a lost capture, so both actions are dropped here; a width already
      // changed by the drag stays.
      if ((m_buttonState & (UISTATE_PUSHED | UISTATE_CAPTURED)) != 0) {
        m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        // With the strip at the left edge, moving left widens the column, so the difference is
        // reversed.
        const int dx = m_sepWidth >= 0 ? event.ptMouse.x - m_lastMousePos.x
                                       : m_lastMousePos.x - event.ptMouse.x;
        int width = m_fixedSize.cx + dx;
        // A column never gets narrower than 16 by dragging, which keeps it wide enough to grab
        // again. From a width of 20, a move of -10 gives 16, not 10.
        if (width < 16) width = 16;
        if (width != m_fixedSize.cx) {
          // The reference point moves only when the width does. While the width is held at 16 it
          // stays put, so the column grows again only once the pointer comes back past it.
          m_lastMousePos = event.ptMouse;
          SetFixedWidth(width);
          if (GetParent() != nullptr) GetParent()->NeedParentUpdate();
        }
      }
      return;
    case UIEVENT_SETCURSOR:
      // Repeats the test of the press, so the resize cursor shows just where a press would start a
      // drag.
      if (IsEnabled() && m_dragable && PtInRect(GetThumbRect(), event.ptMouse)) {
        SetCursorShape(CursorShape::kSizeWE);
      } else {
        SetCursorShape(CursorShape::kArrow);
      }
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

void CListHeaderItemUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "dragable") {
    SetDragable(ParseBool(value));
  } else if (name == "sepwidth") {
    SetSepWidth(ParseInt(value));
  } else if (name == "align") {
    // The old alignment is cleared first, since the flags would otherwise combine; the vertical
    // and single-line flags are kept.
    m_textStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value == "left") m_textStyle |= DT_LEFT;
    if (value == "center") m_textStyle |= DT_CENTER;
    if (value == "right") m_textStyle |= DT_RIGHT;
  } else if (name == "endellipsis") {
    if (ParseBool(value)) {
      m_textStyle |= DT_END_ELLIPSIS;
    } else {
      m_textStyle &= ~DT_END_ELLIPSIS;
    }
  } else if (name == "font") {
    SetFont(ParseInt(value));
  } else if (name == "textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == "textpadding") {
    m_textPadding = ParseRect(value);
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
  const std::string& image = m_images.Choose(false, (m_buttonState & UISTATE_PUSHED) != 0,
                                             (m_buttonState & UISTATE_HOT) != 0, false);
  if (!image.empty()) DrawImage(ctx, image);
  if (!m_sepImage.empty()) {
    const RECT thumb = GetThumbRect();
    char dest[96];
    // The strip is given relative to the item's corner. An item from 100 to 200, 24 high, with a
    // separator of 4 gives dest='96,0,100,24'. Four integers at their longest still fit in the
    // buffer.
    std::snprintf(dest, sizeof dest, "dest='%d,%d,%d,%d'", thumb.left - m_itemRect.left,
                  thumb.top - m_itemRect.top, thumb.right - m_itemRect.left,
                  thumb.bottom - m_itemRect.top);
    DrawImage(ctx, m_sepImage, dest);
  }
}

void CListHeaderItemUI::PaintText(CRenderContext& ctx) {
  if (m_text.empty()) return;
  DWORD color = m_textColor;
  // Zero means no colour of its own, so the manager's default is used when there is a manager.
  if (color == 0 && m_manager != nullptr) color = m_manager->GetDefaultFontColor();
  RECT rc = m_itemRect;
  rc.left += m_textPadding.left;
  rc.top += m_textPadding.top;
  rc.right -= m_textPadding.right;
  rc.bottom -= m_textPadding.bottom;
  if (m_showHtml) {
    CRenderEngine::DrawHtmlText(ctx, m_manager, rc, m_text, color, nullptr, m_font, m_textStyle);
  } else {
    CRenderEngine::DrawText(ctx, m_manager, rc, m_text, color, m_font, m_textStyle);
  }
}

}  // namespace zt
