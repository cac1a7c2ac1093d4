/*
 * Draws a vertical scroll bar for a container and turns mouse input on it into scrolling. The
 * owner holds the real scroll position; the bar keeps a copy, with the range, from which the thumb
 * rectangle is computed afresh for hit testing, dragging and painting. Presses beside the thumb
 * page the owner, drags set its position, and after either the bar reads back the position the
 * owner reports.
 */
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

CScrollBarUI::CScrollBarUI(CContainerUI* owner) : m_owner(owner) {
  m_fixedSize.cx = kDefaultWidth;
  m_backColor = stock_colors::kScrollTrack;
  m_visible = false;
}

std::string_view CScrollBarUI::GetClass() const { return "ScrollBarUI"; }

void* CScrollBarUI::GetInterface(std::string_view name) {
  if (name == "ScrollBar") return this;
  return CControlUI::GetInterface(name);
}

// A negative range counts as 0. Shrinking the range pulls the position down with it (position 500,
// new range 300 gives 300), but the owner is not told.
void CScrollBarUI::SetScrollRange(int range) {
  range = std::max(0, range);
  if (range == m_range) return;
  m_range = range;
  m_pos = std::clamp(m_pos, 0, m_range);
  Invalidate();
}

// Moves only the bar's copy and never calls the owner, so ScrollOwnerTo can finish with it without
// looping.
void CScrollBarUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, m_range);
  if (pos == m_pos) return;
  m_pos = pos;
  Invalidate();
}

RECT CScrollBarUI::GetThumbRect() const {
  const int track = m_itemRect.Height();
  if (m_range <= 0 || track <= 0) return RECT{};
  // The thumb is to the track what the visible part is to the content.
  const long long page = track;
  // With a track of 200 and a range of 600 the thumb is 200 * 200 / 800 = 50 high; at position 300
  // it sits 150 * 300 / 600 = 75 below the track's top. The products are 64-bit so that long
  // content does not overflow them.
  int height = static_cast<int>(page * track / (page + m_range));
  // The inner min keeps the lower bound from exceeding the upper one on a track shorter than the
  // minimum thumb, which std::clamp requires.
  height = std::clamp(height, std::min(m_thumbMin, track), track);
  const int top =
      m_itemRect.top + static_cast<int>(static_cast<long long>(track - height) * m_pos / m_range);
  return RECT{m_itemRect.left, top, m_itemRect.right, top + height};
}

int CScrollBarUI::PosFromThumbTop(int thumbTop) const {
  const RECT thumb = GetThumbRect();
  const int travel = m_itemRect.Height() - thumb.Height();
  // A thumb that fills the track cannot move; returning here also avoids dividing by zero.
  if (travel <= 0) return 0;
  const long long offset = std::clamp(thumbTop - m_itemRect.top, 0, travel);
  // Rounded, so that a thumb put back where it was gives the same position.
  return static_cast<int>((offset * m_range + travel / 2) / travel);
}

void CScrollBarUI::ScrollOwnerTo(int pos) {
  if (m_owner == nullptr) return;
  const SIZE now = m_owner->GetScrollPos();
  // The horizontal position is passed back unchanged.
  m_owner->SetScrollPos(SIZE{now.cx, pos});
  SetScrollPos(m_owner->GetScrollPos().cy);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      if (!IsEnabled() || m_range <= 0) return;
      const RECT thumb = GetThumbRect();
      if (event.ptMouse.y < thumb.top) {
        if (m_owner != nullptr) m_owner->PageUp();
      } else if (event.ptMouse.y >= thumb.bottom) {
        if (m_owner != nullptr) m_owner->PageDown();
      } else {
        m_thumbState |= UISTATE_CAPTURED;
        // Remembers where the thumb was gripped so it does not jump to the pointer: gripped 10
        // below its top, a move to y = 95 puts the top at 85.
        m_dragOffset = event.ptMouse.y - thumb.top;
      }
      if (m_owner != nullptr) SetScrollPos(m_owner->GetScrollPos().cy);
      Invalidate();
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if ((m_thumbState & UISTATE_CAPTURED) != 0)
        ScrollOwnerTo(PosFromThumbTop(event.ptMouse.y - m_dragOffset));
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_CAPTURELOST:
      if ((m_thumbState & UISTATE_CAPTURED) != 0) {
        m_thumbState &= ~UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_thumbState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if ((m_thumbState & UISTATE_HOT) != 0) {
        m_thumbState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_SCROLLWHEEL:
    case UIEVENT_KEYDOWN:
      // As over the content.
      if (m_owner != nullptr) m_owner->DoEvent(event);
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
    m_thumbNormalImage = std::string(value);
    Invalidate();
  } else if (name == "thumbhotimage") {
    m_thumbHotImage = std::string(value);
    Invalidate();
  } else if (name == "thumbpushedimage") {
    m_thumbPushedImage = std::string(value);
    Invalidate();
  } else if (name == "thumbcolor") {
    m_thumbColor = ParseColor(value);
    Invalidate();
  } else if (name == "thumbminsize") {
    // At least 1, so the thumb cannot shrink to nothing on a track that has height.
    m_thumbMin = std::max(1, ParseInt(value));
    Invalidate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CScrollBarUI::PaintStatusImage(CRenderContext& ctx) {
  RECT thumb = GetThumbRect();
  if (thumb.IsEmpty()) return;
  const RECT onScreen = thumb;
  // The image's dest is relative to the bar's corner, while the colour fill below needs the window
  // coordinates kept in onScreen.
  thumb.Offset(-m_itemRect.left, -m_itemRect.top);
  char modify[96];
  std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", thumb.left, thumb.top, thumb.right,
                thumb.bottom);
  const std::string* image = &m_thumbNormalImage;
  if ((m_thumbState & UISTATE_CAPTURED) != 0 && !m_thumbPushedImage.empty()) {
    image = &m_thumbPushedImage;
  } else if ((m_thumbState & UISTATE_HOT) != 0 && !m_thumbHotImage.empty()) {
    image = &m_thumbHotImage;
  }
  // A state image that fails to draw falls back to the normal image, then to the plain colour.
  if (!image->empty() && DrawImage(ctx, *image, modify)) return;
  if (!m_thumbNormalImage.empty() && image != &m_thumbNormalImage &&
      DrawImage(ctx, m_thumbNormalImage, modify))
    return;
  RECT rc;
  if (IntersectRect(&rc, onScreen, m_paintRect)) CRenderEngine::DrawColor(ctx, rc, m_thumbColor);
}

}  // namespace zt
