/*
 * Turns pointer and wheel input into a value and draws a thumb at the place that belongs to it.
 * DoEvent keeps the drag and hover flags in m_buttonState, asks ValueFromPoint for the value under
 * the pointer and stores it with SetValue. GetThumbRect maps the other way, from value to
 * rectangle, and serves hit testing, the cursor and painting alike. Both mappings use the same
 * track, the item's length less the thumb's, so they must change together.
 */
#include "ui/toolkit/controls/slider_ui.h"

#include <cstdio>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

CSliderUI::CSliderUI() { m_textStyle = DT_SINGLELINE | DT_CENTER; }

std::string_view CSliderUI::GetClass() const { return "SliderUI"; }

void* CSliderUI::GetInterface(std::string_view name) {
  if (name == "Slider") return this;
  return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const {
  return IsEnabled() ? static_cast<UINT>(UIFLAG_SETCURSOR) : 0u;
}

// Disabling drops a drag in progress without a "valuechanged": the later button release finds no
// captured flag and does nothing.
void CSliderUI::SetEnabled(bool enabled) {
  CProgressUI::SetEnabled(enabled);
  if (!IsEnabled()) m_buttonState = 0;
}

int CSliderUI::GetChangeStep() const { return m_step; }
void CSliderUI::SetChangeStep(int step) { m_step = step; }
SIZE CSliderUI::GetThumbSize() const { return m_thumbSize; }
void CSliderUI::SetThumbSize(SIZE size) { m_thumbSize = size; }
std::string CSliderUI::GetThumbImage() const { return m_thumbImage; }
void CSliderUI::SetThumbImage(std::string_view image) {
  m_thumbImage = image;
  Invalidate();
}
std::string CSliderUI::GetThumbHotImage() const { return m_thumbHotImage; }
void CSliderUI::SetThumbHotImage(std::string_view image) {
  m_thumbHotImage = image;
  Invalidate();
}
std::string CSliderUI::GetThumbPushedImage() const { return m_thumbPushedImage; }
void CSliderUI::SetThumbPushedImage(std::string_view image) {
  m_thumbPushedImage = image;
  Invalidate();
}

// An empty range is widened to min + 1, so the division below never meets zero, and the value is
// clamped in a local copy only. With an item from 0 to 210, a thumb 10 wide and the range 0 to
// 100, value 25 gives left = 200 * 25 / 100 = 50. The products are formed in long long, so a wide
// range does not overflow int.
RECT CSliderUI::GetThumbRect() const {
  long long min = m_min;
  long long max = m_max;
  if (max <= min) max = min + 1;
  long long value = m_value;
  if (value < min) value = min;
  if (value > max) value = max;
  const int w = m_thumbSize.cx;
  const int h = m_thumbSize.cy;
  if (m_horizontal) {
    const int left = m_itemRect.left + static_cast<int>((m_itemRect.right - m_itemRect.left - w) *
                                                        (value - min) / (max - min));
    const int top = (m_itemRect.bottom + m_itemRect.top - h) / 2;
    return RECT{left, top, left + w, top + h};
  }
  const int left = (m_itemRect.right + m_itemRect.left - w) / 2;
  // Vertical tracks count from the bottom: the minimum rests the thumb on the lower edge, the
  // maximum brings its top to the item's top.
  const int top =
      m_itemRect.bottom - h -
      static_cast<int>((m_itemRect.bottom - m_itemRect.top - h) * (value - min) / (max - min));
  return RECT{left, top, left + w, top + h};
}

// Half the thumb is subtracted so that the thumb centres on the pointer. On the 210 pixel item
// with a 10 pixel thumb and the range 0 to 100, x = 105 gives 100 * (105 - 5) / 200 = 50. Without
// a range or a track there is nothing to divide by, and the minimum is returned.
int CSliderUI::ValueFromPoint(POINT pt) const {
  long long min = m_min;
  long long max = m_max;
  if (max <= min) return m_min;
  long long value;
  if (m_horizontal) {
    const long long track = m_itemRect.right - m_itemRect.left - m_thumbSize.cx;
    if (track <= 0) return m_min;
    value = min + (max - min) * (pt.x - m_itemRect.left - m_thumbSize.cx / 2) / track;
  } else {
    const long long track = m_itemRect.bottom - m_itemRect.top - m_thumbSize.cy;
    if (track <= 0) return m_min;
    value = min + (max - min) * (m_itemRect.bottom - pt.y - m_thumbSize.cy / 2) / track;
  }
  // A drag may leave the control; positions beyond the track then count as its ends.
  if (value < min) value = min;
  if (value > max) value = max;
  return static_cast<int>(value);
}

void CSliderUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        // A press on the track jumps the thumb there and starts a drag.
        m_buttonState |= UISTATE_CAPTURED;
        // A press on the thumb itself keeps the value until the next move or release takes it from
        // the pointer.
        if (!PtInRect(GetThumbRect(), event.ptMouse)) SetValue(ValueFromPoint(event.ptMouse));
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        m_buttonState &= ~UISTATE_CAPTURED;
        // The value is stored before the notification goes out, so a handler that reads it gets
        // the final one. It is sent even if the drag ended where it began.
        SetValue(ValueFromPoint(event.ptMouse));
        if (m_manager != nullptr) m_manager->SendNotify(this, "valuechanged");
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        SetValue(ValueFromPoint(event.ptMouse));
        Invalidate();
      }
      return;
    case UIEVENT_CAPTURELOST:
      // The thumb stays where the drag left it.
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        m_buttonState &= ~UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_SCROLLWHEEL: {
      if (!IsEnabled()) return;
      // The sum is formed in long long, so a step near the limits of int cannot wrap before it is
      // clamped: 98 plus a step of 5 becomes 103, then 100. The minimum is tested last and wins if
      // the maximum lies below it.
      long long value = m_value;
      if (LOWORD(event.wParam) == SB_LINEUP) {
        value += m_step;
      } else if (LOWORD(event.wParam) == SB_LINEDOWN) {
        value -= m_step;
      } else {
        return;
      }
      if (value > m_max) value = m_max;
      if (value < m_min) value = m_min;
      SetValue(static_cast<int>(value));
      if (m_manager != nullptr) m_manager->SendNotify(this, "valuechanged");
      return;
    }
    case UIEVENT_SETCURSOR:
      if (IsEnabled() && PtInRect(GetThumbRect(), event.ptMouse)) {
        SetCursorShape(CursorShape::kHand);
      } else {
        SetCursorShape(CursorShape::kArrow);
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_buttonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // A disabled slider has no hot flag left to drop, since SetEnabled cleared it.
      if (IsEnabled()) {
        m_buttonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "thumbimage") {
    SetThumbImage(value);
  } else if (name == "thumbhotimage") {
    SetThumbHotImage(value);
  } else if (name == "thumbpushedimage") {
    SetThumbPushedImage(value);
  } else if (name == "thumbsize") {
    SetThumbSize(ParseSize(value));
  } else if (name == "step") {
    SetChangeStep(ParseInt(value));
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

void CSliderUI::PaintStatusImage(CRenderContext& ctx) {
  // The base class paints first, so the thumb lies over the fill.
  CProgressUI::PaintStatusImage(ctx);
  RECT thumb = GetThumbRect();
  // GetThumbRect works in client coordinates, while the "dest" rectangle is given relative to the
  // control.
  thumb.Offset(-m_itemRect.left, -m_itemRect.top);
  char modify[96];
  std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", thumb.left, thumb.top, thumb.right,
                thumb.bottom);
  if ((m_buttonState & UISTATE_CAPTURED) != 0 && !m_thumbPushedImage.empty()) {
    if (DrawImage(ctx, m_thumbPushedImage, modify)) return;
    // An image that fails to draw is forgotten, so later paints do not try it again, and this
    // paint falls through to the next choice: pushed, then hot, then plain.
    m_thumbPushedImage.clear();
  }
  if ((m_buttonState & UISTATE_HOT) != 0 && !m_thumbHotImage.empty()) {
    if (DrawImage(ctx, m_thumbHotImage, modify)) return;
    m_thumbHotImage.clear();
  }
  if (!m_thumbImage.empty() && !DrawImage(ctx, m_thumbImage, modify)) m_thumbImage.clear();
}

}  // namespace zt
