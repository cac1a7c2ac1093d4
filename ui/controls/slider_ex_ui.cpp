/*
 * Implements a range slider on top of a single-value one. Mouse, wheel and keys all act on the
 * thumb named by activeThumb, and each path ends by setting m_value to the distance between the
 * two values. Pixels become values in PositionFromX and values become pixels in ThumbRectAt; the
 * two must stay inverse to each other, or a thumb would jump away from the pointer during a drag.
 * Painting works relative to the control's corner, while hit tests and the focus outline use
 * client coordinates.
 */
#include "ui/controls/slider_ex_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

namespace {

// The outline round the thumb that has the keyboard focus.
constexpr DWORD kFocusOutline = 0xFF2F6FB7;

// The buffer is ample: four ints of at most 11 characters plus the fixed text need 54 characters
// and the terminator.
std::string DestModifier(const RECT& rc) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "dest='%d,%d,%d,%d'", rc.left, rc.top, rc.right, rc.bottom);
  return buf;
}

}  // namespace

std::string_view CSliderExUI::GetClass() const { return "SliderExUI"; }

void* CSliderExUI::GetInterface(std::string_view name) {
  if (name == "SliderEx") return this;
  return CSliderUI::GetInterface(name);
}

// Stores the value as given and sends no notification. MoveActiveThumb and OnWheel apply the
// limits before they call this, and a new caller has to do the same.
void CSliderExUI::SetLeftValue(int value) {
  leftValue = value;
  m_value = rightValue - leftValue;
  Invalidate();
}

void CSliderExUI::SetRightValue(int value) {
  rightValue = value;
  m_value = rightValue - leftValue;
  Invalidate();
}

RECT CSliderExUI::ThumbRectAt(int position) const {
  if (!m_horizontal) return RECT{};
  const long long min = m_min;
  // A range that is empty is taken as one unit wide, as painting does.
  const long long max = m_max > m_min ? m_max : min + 1;
  const int w = m_thumbSize.cx;
  const int h = m_thumbSize.cy;
  // The thumb's left edge travels the item's width less one thumb. With an item from 0 to 220, a
  // thumb 20 wide and a range of 0 to 100, position 25 gives 200 * 25 / 100 = 50, so the thumb
  // covers 50 to 70. The long long operands keep the product from overflowing.
  const int x =
      static_cast<int>((m_itemRect.right - m_itemRect.left - w) * (position - min) / (max - min)) +
      m_itemRect.left;
  const int y = (m_itemRect.bottom + m_itemRect.top - h) / 2;
  return RECT{x, y, x + w, y + h};
}

RECT CSliderExUI::GetLeftThumbRect() const { return ThumbRectAt(leftValue); }
RECT CSliderExUI::GetRightThumbRect() const { return ThumbRectAt(rightValue); }

int CSliderExUI::PositionFromX(int x) const {
  const long long track = m_itemRect.right - m_itemRect.left - m_thumbSize.cx;
  // A track no wider than the thumb has one place only.
  if (track <= 0) return m_min;
  const long long half = m_thumbSize.cx / 2;
  // Half a thumb is taken off because the pointer stands for the thumb's centre: in an item from 0
  // to 220 with a thumb 20 wide and a range of 0 to 100, x = 60 gives 100 * 50 / 200 = 25. The
  // result is not clamped, so PlaceActiveThumb deals with the ends first.
  return static_cast<int>(
      static_cast<long long>(m_max - m_min) * (x - m_itemRect.left - half) / track + m_min);
}

// Only updates the values; the callers repaint and, on release, notify.
void CSliderExUI::PlaceActiveThumb(int x) {
  const int half = m_thumbSize.cx / 2;
  if (activeThumb == kLeftThumb) {
    // The right edge less half a thumb is the centre of the right thumb, so a pointer at or past
    // it pins the left value to the minimum gap.
    if (x >= GetRightThumbRect().right - half) {
      leftValue = rightValue - minGap;
    } else if (x <= m_itemRect.left + half) {
      leftValue = m_min;
    } else {
      // The gap can be reached before the centres meet: with the right value at 60 and a gap of
      // 10, a pointer at 55 leaves the left value at 50.
      leftValue = std::min(PositionFromX(x), rightValue - minGap);
    }
  } else {
    if (x >= m_itemRect.right - half) {
      rightValue = m_max;
    } else if (x <= GetLeftThumbRect().left + half) {
      rightValue = leftValue + minGap;
    } else {
      rightValue = std::max(PositionFromX(x), leftValue + minGap);
    }
  }
  m_value = rightValue - leftValue;
}

void CSliderExUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // Windows reports the second press of a quick pair as a double click, so it must start a drag
    // just like a first press.
    case UIEVENT_DBLCLICK: {
      if (!IsEnabled()) return;
      const RECT active = activeThumb == kLeftThumb ? GetLeftThumbRect() : GetRightThumbRect();
      const RECT other = activeThumb == kLeftThumb ? GetRightThumbRect() : GetLeftThumbRect();
      // The active thumb is tested first because it is painted on top; where the two overlap, the
      // press takes the one the user sees.
      if (active.Contains(event.ptMouse)) {
        m_buttonState |= UISTATE_CAPTURED;
        SetFocus();
      } else if (other.Contains(event.ptMouse)) {
        activeThumb = activeThumb == kLeftThumb ? kRightThumb : kLeftThumb;
        m_buttonState |= UISTATE_CAPTURED;
        SetFocus();
      }
      return;
    }
    case UIEVENT_KEYDOWN:
      // A key that OnKey does not use falls through to the base control.
      if (IsEnabled() && m_horizontal && OnKey(event.chKey)) return;
      break;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      // PaintStatusImage draws the outline only while focused, so gaining and losing the focus
      // both need a repaint.
      Invalidate();
      return;
    case UIEVENT_BUTTONUP: {
      m_buttonState &= ~UISTATE_CAPTURED;
      if (m_horizontal) {
        // Runs without checking for a capture, which is what lets a click on the track move the
        // active thumb.
        PlaceActiveThumb(event.ptMouse.x);
      } else {
        SetValue(ValueFromPoint(event.ptMouse));
      }
      if (m_manager != nullptr) m_manager->SendNotify(this, "valuechanged");
      Invalidate();
      return;
    }
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_SCROLLWHEEL:
      // A disabled slider keeps its range.
      if (IsEnabled()) OnWheel(event);
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_buttonState & UISTATE_CAPTURED) != 0) {
        if (m_horizontal) {
          // Dragging only repaints; "valuechanged" waits for the release.
          PlaceActiveThumb(event.ptMouse.x);
        } else {
          SetValue(ValueFromPoint(event.ptMouse));
        }
        Invalidate();
      }
      return;
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) {
        const bool overThumb = GetLeftThumbRect().Contains(event.ptMouse) ||
                               GetRightThumbRect().Contains(event.ptMouse);
        // Off the thumbs the arrow comes back, so the hand does not stay.
        SetCursorShape(overThumb ? CursorShape::kHand : CursorShape::kArrow);
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        if (event.Type == UIEVENT_MOUSEENTER) {
          m_buttonState |= UISTATE_HOT;
        } else {
          m_buttonState &= ~UISTATE_HOT;
        }
        Invalidate();
      }
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

UINT CSliderExUI::GetControlFlags() const {
  // A disabled slider gives up its tab stop, so the keyboard cannot land on it.
  return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0u;
}

bool CSliderExUI::MoveActiveThumb(long long delta) {
  // The active thumb stays inside the range and keeps the minimum gap to
  // the other one.
  const long long low =
      activeThumb == kLeftThumb ? m_min : static_cast<long long>(leftValue) + minGap;
  const long long high =
      activeThumb == kLeftThumb ? static_cast<long long>(rightValue) - minGap : m_max;
  const int current = activeThumb == kLeftThumb ? leftValue : rightValue;
  // std::clamp is undefined when its bounds are reversed, which happens when the gap leaves the
  // thumb no room.
  if (high < low) return false;
  // With values 20 and 60, a gap of 10 and the left thumb active, a delta of 40 asks for 60 and is
  // cut to 50.
  const int moved = static_cast<int>(std::clamp(current + delta, low, high));
  if (moved == current) return false;
  if (activeThumb == kLeftThumb) {
    SetLeftValue(moved);
  } else {
    SetRightValue(moved);
  }
  if (m_manager != nullptr) m_manager->SendNotify(this, "valuechanged");
  return true;
}

// Returns true for each key it knows even if the thumb is already at its limit, so the key does
// not go on to the base.
bool CSliderExUI::OnKey(unsigned int key) {
  // The arrows make the finest move there is; a page is the wheel's step or
  // a tenth of the range, whichever is more.
  const long long step = 1;
  const long long range = static_cast<long long>(m_max) - m_min;
  // With a change step of 5, a range of 200 gives a page of 20 and a range of 30 gives a page of
  // 5.
  const long long page = std::max<long long>({step, GetChangeStep(), range / 10});
  switch (key) {
    case VK_LEFT:
    case VK_DOWN:
      MoveActiveThumb(-step);
      return true;
    case VK_RIGHT:
    case VK_UP:
      MoveActiveThumb(step);
      return true;
    case VK_NEXT:
      MoveActiveThumb(-page);
      return true;
    case VK_PRIOR:
      MoveActiveThumb(page);
      return true;
    case VK_HOME:
      // One more than the whole range overshoots from any position, and MoveActiveThumb cuts it
      // back to the thumb's limit.
      MoveActiveThumb(-range - 1);
      return true;
    case VK_END:
      MoveActiveThumb(range + 1);
      return true;
    case VK_SPACE:
      activeThumb = activeThumb == kLeftThumb ? kRightThumb : kLeftThumb;
      Invalidate();
      return true;
    default:
      return false;
  }
}

void CSliderExUI::OnWheel(const TEventUI& event) {
  const int step = GetChangeStep();
  switch (LOWORD(event.wParam)) {
    case SB_LINEUP:
      if (activeThumb == kLeftThumb) {
        const int moved = leftValue + step;
        // A step that would break the gap is dropped whole, not shortened: with values 45 and 60,
        // a gap of 10 and a step of 10, the left thumb stays at 45. Steps towards the ends of the
        // range are shortened instead.
        if (rightValue - moved >= minGap) SetLeftValue(moved);
      } else {
        if (rightValue == m_max) return;
        SetRightValue(std::min(rightValue + step, m_max));
      }
      break;
    case SB_LINEDOWN:
      if (activeThumb == kLeftThumb) {
        if (leftValue == m_min) return;
        SetLeftValue(std::max(leftValue - step, m_min));
      } else {
        const int moved = rightValue - step;
        if (moved - leftValue >= minGap) SetRightValue(moved);
      }
      break;
    default:
      break;
  }
  m_value = rightValue - leftValue;
  if (m_value > minGap && m_manager != nullptr) m_manager->SendNotify(this, "valuechanged");
}

void CSliderExUI::SetAttribute(std::string_view name, std::string_view value) {
  // A string_view need not end in a null character, which atoi requires; text that is not a number
  // gives 0.
  const std::string text(value);
  if (name == "leftvalue") {
    SetLeftValue(std::atoi(text.c_str()));
  } else if (name == "rightvalue") {
    SetRightValue(std::atoi(text.c_str()));
  } else if (name == "thumbimage1") {
    thumbImage1 = text;
    Invalidate();
  } else if (name == "thumbhotimage1") {
    thumbHotImage1 = text;
    Invalidate();
  } else if (name == "thumbpushedimage1") {
    thumbPushedImage1 = text;
    Invalidate();
  }
  CSliderUI::SetAttribute(name, value);
  // The base's "value" would break value == rightValue - leftValue.
  m_value = rightValue - leftValue;
}

void CSliderExUI::DrawThumb(CRenderContext& ctx, std::string& image, const std::string& modify) {
  if (image.empty()) return;
  // The reference is to the member itself, so an image that fails once is not tried again at every
  // paint.
  if (!DrawImage(ctx, image, modify)) image.clear();
}

void CSliderExUI::PaintStatusImage(CRenderContext& ctx) {
  long long min = m_min;
  long long max = m_max;
  // Keeps the divisions below from dividing by zero, and must match the rule in ThumbRectAt.
  if (max <= min) max = min + 1;
  m_value = static_cast<int>(std::clamp<long long>(rightValue - leftValue, min, max));

  if (m_horizontal && !m_foreImage.empty()) {
    const long long width = m_itemRect.right - m_itemRect.left;
    // Scaled over the full width, unlike the thumbs: for a width of 220 and values 25 and 75 of 0
    // to 100, the image spans 55 to 165.
    const RECT range{static_cast<int>((leftValue - min) * width / (max - min)), 0,
                     static_cast<int>((rightValue - min) * width / (max - min)),
                     m_itemRect.bottom - m_itemRect.top};
    if (!DrawImage(ctx, m_foreImage, DestModifier(range))) m_foreImage.clear();
  }

  RECT left = GetLeftThumbRect();
  RECT right = GetRightThumbRect();
  // The dest rectangles count from the item's corner, so the client coordinates are shifted back.
  left.Offset(-m_itemRect.left, -m_itemRect.top);
  right.Offset(-m_itemRect.left, -m_itemRect.top);
  leftModify = DestModifier(left);
  rightModify = DestModifier(right);
  // This also refills a left image that DrawThumb emptied after a failure, so the next paint falls
  // back to the base image.
  if (thumbImage1.empty()) thumbImage1 = m_thumbImage;

  // The active thumb is drawn second, so it lies on top.
  auto drawPair = [&](std::string& rightImage, std::string& leftImage) {
    if (activeThumb == kRightThumb) {
      DrawThumb(ctx, leftImage, leftModify);
      DrawThumb(ctx, rightImage, rightModify);
    } else {
      DrawThumb(ctx, rightImage, rightModify);
      DrawThumb(ctx, leftImage, leftModify);
    }
  };
  if ((m_buttonState & UISTATE_CAPTURED) != 0 && !m_thumbPushedImage.empty()) {
    drawPair(m_thumbPushedImage, thumbPushedImage1);
  } else if ((m_buttonState & UISTATE_HOT) != 0 && !m_thumbHotImage.empty()) {
    drawPair(m_thumbHotImage, thumbHotImage1);
  }
  if (!m_thumbImage.empty()) drawPair(m_thumbImage, thumbImage1);
  if (IsFocused() && m_horizontal) {
    // The thumb the keys move.
    RECT focus = activeThumb == kLeftThumb ? GetLeftThumbRect() : GetRightThumbRect();
    CRenderEngine::DrawRect(ctx,
                            RECT{focus.left - 2, focus.top - 2, focus.right + 2, focus.bottom + 2},
                            1, kFocusOutline);
  }
}

}  // namespace zt
