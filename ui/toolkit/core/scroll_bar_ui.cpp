#include "ui/toolkit/core/scroll_bar_ui.h"

#include <algorithm>
#include <cstdio>

#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/gfx/stock_colors.h"

namespace zt {

namespace {

constexpr int kDefaultWidth = 12;

}  // namespace

CScrollBarUI::CScrollBarUI(CContainerUI* owner) : m_pOwner(owner) {
  m_cxyFixed.cx = kDefaultWidth;
  m_dwBackColor = stock_colors::kScrollTrack;
  m_bVisible = false;
}

std::string_view CScrollBarUI::GetClass() const { return "ScrollBarUI"; }

void* CScrollBarUI::GetInterface(std::string_view name) {
  if (name == "ScrollBar") return this;
  return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetScrollRange(int range) {
  range = std::max(0, range);
  if (range == m_nRange) return;
  m_nRange = range;
  m_nPos = std::clamp(m_nPos, 0, m_nRange);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, m_nRange);
  if (pos == m_nPos) return;
  m_nPos = pos;
  Invalidate();
}

RECT CScrollBarUI::GetThumbRect() const {
  const int track = m_rcItem.Height();
  if (m_nRange <= 0 || track <= 0) return RECT{};
  // The thumb is to the track what the visible part is to the content.
  const long long page = track;
  int height = static_cast<int>(page * track / (page + m_nRange));
  height = std::clamp(height, std::min(m_nThumbMin, track), track);
  const int top =
      m_rcItem.top + static_cast<int>(static_cast<long long>(track - height) * m_nPos / m_nRange);
  return RECT{m_rcItem.left, top, m_rcItem.right, top + height};
}

int CScrollBarUI::PosFromThumbTop(int thumbTop) const {
  const RECT thumb = GetThumbRect();
  const int travel = m_rcItem.Height() - thumb.Height();
  if (travel <= 0) return 0;
  const long long offset = std::clamp(thumbTop - m_rcItem.top, 0, travel);
  // Rounded, so that a thumb put back where it was gives the same position.
  return static_cast<int>((offset * m_nRange + travel / 2) / travel);
}

void CScrollBarUI::ScrollOwnerTo(int pos) {
  if (m_pOwner == nullptr) return;
  const SIZE now = m_pOwner->GetScrollPos();
  m_pOwner->SetScrollPos(SIZE{now.cx, pos});
  SetScrollPos(m_pOwner->GetScrollPos().cy);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      if (!IsEnabled() || m_nRange <= 0) return;
      const RECT thumb = GetThumbRect();
      if (event.ptMouse.y < thumb.top) {
        if (m_pOwner != nullptr) m_pOwner->PageUp();
      } else if (event.ptMouse.y >= thumb.bottom) {
        if (m_pOwner != nullptr) m_pOwner->PageDown();
      } else {
        m_uThumbState |= UISTATE_CAPTURED;
        m_nDragOffset = event.ptMouse.y - thumb.top;
      }
      if (m_pOwner != nullptr) SetScrollPos(m_pOwner->GetScrollPos().cy);
      Invalidate();
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if ((m_uThumbState & UISTATE_CAPTURED) != 0)
        ScrollOwnerTo(PosFromThumbTop(event.ptMouse.y - m_nDragOffset));
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_CAPTURELOST:
      if ((m_uThumbState & UISTATE_CAPTURED) != 0) {
        m_uThumbState &= ~UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uThumbState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if ((m_uThumbState & UISTATE_HOT) != 0) {
        m_uThumbState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_SCROLLWHEEL:
    case UIEVENT_KEYDOWN:
      // As over the content.
      if (m_pOwner != nullptr) m_pOwner->DoEvent(event);
      return;
    case UIEVENT_SETCURSOR:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_CONTEXTMENU:
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "thumbnormalimage") {
    m_sThumbNormalImage = std::string(value);
    Invalidate();
  } else if (name == "thumbhotimage") {
    m_sThumbHotImage = std::string(value);
    Invalidate();
  } else if (name == "thumbpushedimage") {
    m_sThumbPushedImage = std::string(value);
    Invalidate();
  } else if (name == "thumbcolor") {
    m_dwThumbColor = ParseColor(value);
    Invalidate();
  } else if (name == "thumbminsize") {
    m_nThumbMin = std::max(1, ParseInt(value));
    Invalidate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CScrollBarUI::PaintStatusImage(CRenderContext& ctx) {
  RECT thumb = GetThumbRect();
  if (thumb.IsEmpty()) return;
  const RECT onScreen = thumb;
  thumb.Offset(-m_rcItem.left, -m_rcItem.top);
  char modify[96];
  std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", thumb.left, thumb.top, thumb.right,
                thumb.bottom);
  const std::string* image = &m_sThumbNormalImage;
  if ((m_uThumbState & UISTATE_CAPTURED) != 0 && !m_sThumbPushedImage.empty()) {
    image = &m_sThumbPushedImage;
  } else if ((m_uThumbState & UISTATE_HOT) != 0 && !m_sThumbHotImage.empty()) {
    image = &m_sThumbHotImage;
  }
  if (!image->empty() && DrawImage(ctx, *image, modify)) return;
  if (!m_sThumbNormalImage.empty() && image != &m_sThumbNormalImage &&
      DrawImage(ctx, m_sThumbNormalImage, modify))
    return;
  RECT rc;
  if (IntersectRect(&rc, onScreen, m_rcPaint)) CRenderEngine::DrawColor(ctx, rc, m_dwThumbColor);
}

}  // namespace zt
