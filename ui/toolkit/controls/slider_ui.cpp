#include "ui/toolkit/controls/slider_ui.h"

#include <cstdio>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

CSliderUI::CSliderUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER; }

std::string_view CSliderUI::GetClass() const { return "SliderUI"; }

void* CSliderUI::GetInterface(std::string_view name) {
  if (name == "Slider") return this;
  return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const {
  return IsEnabled() ? static_cast<UINT>(UIFLAG_SETCURSOR) : 0u;
}

void CSliderUI::SetEnabled(bool enabled) {
  CProgressUI::SetEnabled(enabled);
  if (!IsEnabled()) m_uButtonState = 0;
}

int CSliderUI::GetChangeStep() const { return m_nStep; }
void CSliderUI::SetChangeStep(int step) { m_nStep = step; }
SIZE CSliderUI::GetThumbSize() const { return m_szThumb; }
void CSliderUI::SetThumbSize(SIZE size) { m_szThumb = size; }
std::string CSliderUI::GetThumbImage() const { return m_sThumbImage; }
void CSliderUI::SetThumbImage(std::string_view image) {
  m_sThumbImage = image;
  Invalidate();
}
std::string CSliderUI::GetThumbHotImage() const { return m_sThumbHotImage; }
void CSliderUI::SetThumbHotImage(std::string_view image) {
  m_sThumbHotImage = image;
  Invalidate();
}
std::string CSliderUI::GetThumbPushedImage() const { return m_sThumbPushedImage; }
void CSliderUI::SetThumbPushedImage(std::string_view image) {
  m_sThumbPushedImage = image;
  Invalidate();
}

RECT CSliderUI::GetThumbRect() const {
  long long min = m_nMin;
  long long max = m_nMax;
  if (max <= min) max = min + 1;
  long long value = m_nValue;
  if (value < min) value = min;
  if (value > max) value = max;
  const int w = m_szThumb.cx;
  const int h = m_szThumb.cy;
  if (m_bHorizontal) {
    const int left = m_rcItem.left + static_cast<int>((m_rcItem.right - m_rcItem.left - w) *
                                                      (value - min) / (max - min));
    const int top = (m_rcItem.bottom + m_rcItem.top - h) / 2;
    return RECT{left, top, left + w, top + h};
  }
  const int left = (m_rcItem.right + m_rcItem.left - w) / 2;
  const int top =
      m_rcItem.bottom - h -
      static_cast<int>((m_rcItem.bottom - m_rcItem.top - h) * (value - min) / (max - min));
  return RECT{left, top, left + w, top + h};
}

int CSliderUI::ValueFromPoint(POINT pt) const {
  long long min = m_nMin;
  long long max = m_nMax;
  if (max <= min) return m_nMin;
  long long value;
  if (m_bHorizontal) {
    const long long track = m_rcItem.right - m_rcItem.left - m_szThumb.cx;
    if (track <= 0) return m_nMin;
    value = min + (max - min) * (pt.x - m_rcItem.left - m_szThumb.cx / 2) / track;
  } else {
    const long long track = m_rcItem.bottom - m_rcItem.top - m_szThumb.cy;
    if (track <= 0) return m_nMin;
    value = min + (max - min) * (m_rcItem.bottom - pt.y - m_szThumb.cy / 2) / track;
  }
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
        m_uButtonState |= UISTATE_CAPTURED;
        if (!PtInRect(GetThumbRect(), event.ptMouse)) SetValue(ValueFromPoint(event.ptMouse));
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        SetValue(ValueFromPoint(event.ptMouse));
        if (m_pManager != nullptr) m_pManager->SendNotify(this, "valuechanged");
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        SetValue(ValueFromPoint(event.ptMouse));
        Invalidate();
      }
      return;
    case UIEVENT_CAPTURELOST:
      // The thumb stays where the drag left it.
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_SCROLLWHEEL: {
      if (!IsEnabled()) return;
      long long value = m_nValue;
      if (LOWORD(event.wParam) == SB_LINEUP) {
        value += m_nStep;
      } else if (LOWORD(event.wParam) == SB_LINEDOWN) {
        value -= m_nStep;
      } else {
        return;
      }
      if (value > m_nMax) value = m_nMax;
      if (value < m_nMin) value = m_nMin;
      SetValue(static_cast<int>(value));
      if (m_pManager != nullptr) m_pManager->SendNotify(this, "valuechanged");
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
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        m_uButtonState &= ~UISTATE_HOT;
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
  CProgressUI::PaintStatusImage(ctx);
  RECT thumb = GetThumbRect();
  thumb.Offset(-m_rcItem.left, -m_rcItem.top);
  char modify[96];
  std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", thumb.left, thumb.top, thumb.right,
                thumb.bottom);
  if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_sThumbPushedImage.empty()) {
    if (DrawImage(ctx, m_sThumbPushedImage, modify)) return;
    m_sThumbPushedImage.clear();
  }
  if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sThumbHotImage.empty()) {
    if (DrawImage(ctx, m_sThumbHotImage, modify)) return;
    m_sThumbHotImage.clear();
  }
  if (!m_sThumbImage.empty() && !DrawImage(ctx, m_sThumbImage, modify)) m_sThumbImage.clear();
}

}  // namespace zt
