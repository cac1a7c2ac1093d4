/*
 * Turns mouse and keyboard events into button states and a "click" notification, and paints
 * according to those states. DoEvent keeps the pushed, captured and hot bits in m_buttonState and
 * asks for a repaint when they change what is shown. PaintStatusImage and PaintText later read the
 * same bits to choose an image and a text colour. Mouse and keyboard both end in Activate, the one
 * place here that sends the click.
 */
#include "ui/toolkit/controls/button_ui.h"

#include "ui/toolkit/core/hover_state.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

// Text is centred both ways on a single line unless the text style is changed later.
CButtonUI::CButtonUI() { m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

std::string_view CButtonUI::GetClass() const { return "ButtonUI"; }

void* CButtonUI::GetInterface(std::string_view name) {
  if (name == "Button") return static_cast<CButtonUI*>(this);
  return CLabelUI::GetInterface(name);
}

// The flags follow the current state: a tab stop only while the keyboard is enabled, a cursor
// request only while the button is enabled.
UINT CButtonUI::GetControlFlags() const {
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
  // The base class can refuse, and then no click is sent.
  if (!CLabelUI::Activate()) return false;
  if (m_manager != nullptr) m_manager->SendNotify(this, "click");
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // Dropping all state bits also ends a press in progress: without the captured bit, a later
  // button release does not activate.
  if (!enabled) m_buttonState = 0;
}

std::string CButtonUI::GetNormalImage() const { return m_images.Get(ImageState::kNormal); }
void CButtonUI::SetNormalImage(std::string_view image) {
  m_images.Set(ImageState::kNormal, image);
  Invalidate();
}
std::string CButtonUI::GetHotImage() const { return m_images.Get(ImageState::kHot); }
void CButtonUI::SetHotImage(std::string_view image) {
  m_images.Set(ImageState::kHot, image);
  Invalidate();
}
std::string CButtonUI::GetPushedImage() const { return m_images.Get(ImageState::kPushed); }
void CButtonUI::SetPushedImage(std::string_view image) {
  m_images.Set(ImageState::kPushed, image);
  Invalidate();
}
std::string CButtonUI::GetFocusedImage() const { return m_images.Get(ImageState::kFocused); }
void CButtonUI::SetFocusedImage(std::string_view image) {
  m_images.Set(ImageState::kFocused, image);
  Invalidate();
}
std::string CButtonUI::GetDisabledImage() const { return m_images.Get(ImageState::kDisabled); }
void CButtonUI::SetDisabledImage(std::string_view image) {
  m_images.Set(ImageState::kDisabled, image);
  Invalidate();
}
std::string CButtonUI::GetForeImage() const { return m_foreImage; }
void CButtonUI::SetForeImage(std::string_view image) {
  m_foreImage = std::string(image);
  Invalidate();
}
void CButtonUI::SetHotTextColor(DWORD color) { m_hotTextColor = color; }
DWORD CButtonUI::GetHotTextColor() const { return m_hotTextColor; }
void CButtonUI::SetPushedTextColor(DWORD color) { m_pushedTextColor = color; }
DWORD CButtonUI::GetPushedTextColor() const { return m_pushedTextColor; }
void CButtonUI::SetFocusedTextColor(DWORD color) { m_focusedTextColor = color; }
DWORD CButtonUI::GetFocusedTextColor() const { return m_focusedTextColor; }

SIZE CButtonUI::EstimateSize(SIZE available) { return CLabelUI::EstimateSize(available); }

void CButtonUI::DoEvent(TEventUI& event) {
  // Must come first, so that mouse events handled there never reach the state changes below.
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) {
        // Space and Return are consumed even when the keyboard is disabled; they just do not
        // activate.
        if (IsKeyboardEnabled()) Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (m_itemRect.Contains(event.ptMouse) && IsEnabled()) {
        // Captured records that the press began here and lasts until release or capture loss.
        // Pushed only says whether the button looks pressed now.
        m_buttonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_buttonState & UISTATE_CAPTURED) {
        UINT before = m_buttonState;
        // While captured, dragging off the button clears pushed and dragging back sets it again.
        // Captured stays set, so returning before release still counts as a click.
        if (m_itemRect.Contains(event.ptMouse))
          m_buttonState |= UISTATE_PUSHED;
        else
          m_buttonState &= ~UISTATE_PUSHED;
        if (before != m_buttonState) Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_buttonState & UISTATE_CAPTURED) {
        // Both bits are cleared before Activate runs, so the click handler sees the button
        // released and nothing here touches the object after it.
        m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // Last: the click handler may remove this button.
        if (m_itemRect.Contains(event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_CAPTURELOST:
      // Ends the press without a click, since the release may never arrive here.
      if (m_buttonState & (UISTATE_PUSHED | UISTATE_CAPTURED)) {
        m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (TrackHover(m_buttonState, event.Type, IsEnabled())) Invalidate();
      return;
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) SetCursorShape(CursorShape::kHand);
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  // State image names are matched first, then the button's own attributes; everything else goes to
  // the label.
  if (std::optional<ImageState> state = m_images.StateOfAttribute(name)) {
    m_images.Set(*state, value);
    Invalidate();
  } else if (name == "foreimage") {
    SetForeImage(value);
  } else if (name == "hotforeimage") {
    m_hotForeImage = std::string(value);
  } else if (name == "hotbkcolor") {
    m_hotBkColor = ParseColor(value);
  } else if (name == "hottextcolor") {
    SetHotTextColor(ParseColor(value));
  } else if (name == "pushedtextcolor") {
    SetPushedTextColor(ParseColor(value));
  } else if (name == "focusedtextcolor") {
    SetFocusedTextColor(ParseColor(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::PaintText(CRenderContext& ctx) {
  // The label draws with m_textColor, so the state's colour is swapped in for the call and put
  // back afterwards.
  DWORD saved = m_textColor;
  if (IsEnabled()) {
    // The order is pushed, hot, focused, and a colour of 0 means not set. For example, a focused
    // button under the mouse with no hot colour uses its focused colour. A disabled button skips
    // this choice.
    if ((m_buttonState & UISTATE_PUSHED) && m_pushedTextColor)
      m_textColor = m_pushedTextColor;
    else if ((m_buttonState & UISTATE_HOT) && m_hotTextColor)
      m_textColor = m_hotTextColor;
    else if (IsFocused() && m_focusedTextColor)
      m_textColor = m_focusedTextColor;
  }
  CLabelUI::PaintText(ctx);
  m_textColor = saved;
}

// Paints one background for the state, then the foreground image over it. The drawn flag records
// whether the state supplied a background; if not, the normal image is used.
void CButtonUI::PaintStatusImage(CRenderContext& ctx) {
  const std::string& disabled = m_images.Get(ImageState::kDisabled);
  const std::string& pushed = m_images.Get(ImageState::kPushed);
  const std::string& hot = m_images.Get(ImageState::kHot);
  const std::string& focused = m_images.Get(ImageState::kFocused);
  const std::string& normal = m_images.Get(ImageState::kNormal);
  bool drawn = false;
  // A state without an image falls through to the next test, so a pushed button with no pushed
  // image is treated as hot if the mouse is over it.
  if (!IsEnabled() && !disabled.empty()) {
    drawn = DrawImage(ctx, disabled);
  } else if (IsEnabled() && (m_buttonState & UISTATE_PUSHED) && !pushed.empty()) {
    drawn = DrawImage(ctx, pushed);
  } else if (IsEnabled() && (m_buttonState & UISTATE_HOT)) {
    if (m_hotBkColor) {
      CRenderEngine::DrawColor(ctx, m_paintRect, m_hotBkColor);
      // With a colour but no hot image, the fill is the whole background, and the normal image
      // must not cover it. With a hot image, the result of DrawImage decides instead.
      drawn = hot.empty();
    }
    if (!hot.empty()) drawn = DrawImage(ctx, hot);
  } else if (IsFocused() && !focused.empty()) {
    drawn = DrawImage(ctx, focused);
  }
  // Also covers a state image that could not be drawn.
  if (!drawn && !normal.empty()) DrawImage(ctx, normal);
  // The hot foreground image replaces the ordinary one rather than being drawn over it.
  if ((m_buttonState & UISTATE_HOT) && !m_hotForeImage.empty())
    DrawImage(ctx, m_hotForeImage);
  else if (!m_foreImage.empty())
    DrawImage(ctx, m_foreImage);
}

}  // namespace zt
