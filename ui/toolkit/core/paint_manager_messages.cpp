// The paint manager's side of window messages: pre-filters, and the
// translation of mouse, keyboard, timer, size and paint messages into
// control events (hover tracking, capture of the pressed control, focus on
// press, wheel and context-menu events for the control under the pointer).
#include <algorithm>
#include <vector>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

namespace {

// Offers a message to each filter of `filters` in turn; true when one
// consumed it. A filter may add or remove filters while it runs, so a copy is
// walked and a filter removed meanwhile is skipped.
bool OfferToFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam,
                    LPARAM lParam, LRESULT& lRes) {
  // The snapshot is the point: `filters` may change under the loop.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::vector<IMessageFilterUI*> copy = filters;
  for (IMessageFilterUI* f : copy) {
    if (std::find(filters.begin(), filters.end(), f) == filters.end()) continue;
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return OfferToFilters(m_preFilters, uMsg, wParam, lParam, lRes);
}

void CPaintManagerUI::DispatchMouseEvent(CControlUI* target, int type, POINT pt, WPARAM keyState,
                                         WPARAM wParam, LPARAM lParam) {
  if (target == nullptr) return;
  TEventUI ev;
  ev.Type = type;
  ev.pSender = target;
  ev.ptMouse = pt;
  ev.wKeyState = keyState;
  ev.wParam = wParam;
  ev.lParam = lParam;
  ev.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
  target->Event(ev);
}

bool CPaintManagerUI::IsInTree(CControlUI* control) const {
  if (control == nullptr) return false;
  for (CControlUI* c = control; c != nullptr; c = c->GetParent())
    if (c == m_root) return true;
  return false;
}

POINT CPaintManagerUI::TrackMousePoint(LPARAM lParam, bool screen) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (screen && m_windowHandle) ScreenToClient(m_windowHandle, &pt);
  m_lastMousePos = pt;
  return pt;
}

CControlUI* CPaintManagerUI::FindOwnControl(POINT pt) const {
  CControlUI* control = FindControl(pt);
  return control != nullptr && control->GetManager() == this ? control : nullptr;
}

void CPaintManagerUI::HideToolTip() {
  if (m_toolTip != nullptr) m_toolTip->Hide();
}

void CPaintManagerUI::CancelMouseTracking() {
  HideToolTip();
  ReleaseCapture();
  m_eventKey = nullptr;
  if (CControlUI* pressed = m_eventClick) {
    m_eventClick = nullptr;
    DispatchMouseEvent(pressed, UIEVENT_CAPTURELOST, m_lastMousePos, 0);
  }
  if (CControlUI* hover = m_eventHover) {
    m_eventHover = nullptr;
    DispatchMouseEvent(hover, UIEVENT_MOUSELEAVE, m_lastMousePos, 0);
  }
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (OfferToFilters(m_filters, uMsg, wParam, lParam, lRes)) return true;
  switch (uMsg) {
    case kAsyncNotifyMessage:
      ProcessAsyncNotifies();
      lRes = 0;
      return true;
    case kCleanupMessage:
      CleanupDelayed();
      lRes = 0;
      return true;
    case WM_PAINT:
      return OnPaint(wParam, lRes);
    case WM_SIZE:
      return OnSize(wParam, lRes);
    case WM_GETMINMAXINFO:
      return OnGetMinMaxInfo(lParam);
    case WM_TIMER:
      return OnTimer(wParam, lRes);
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam, lRes);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      return OnButtonDown(uMsg, wParam, lParam, lRes);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(wParam, lParam, lRes);
    case WM_RBUTTONUP:
      return OnRightButtonUp(wParam, lParam, lRes);
    case WM_CONTEXTMENU:
      return OnContextMenu(lParam, lRes);
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam, lParam, lRes);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return OnKey(uMsg, wParam, lParam, lRes);
    case WM_ENABLE:
      return OnEnable(wParam);
    case WM_MOUSELEAVE:
      return OnMouseLeave();
    default:
      return false;
  }
}

bool CPaintManagerUI::OnPaint(WPARAM wParam, LRESULT& lRes) {
  PaintNow();
  // wParam 1: the window system needs the whole surface on screen, not
  // only the parts painted now.
  if (wParam == 1 && m_windowHandle) {
    SIZE sz = GetClientSize();
    WindowSystem::Instance().Present(m_windowHandle, m_surface, RECT{0, 0, sz.cx, sz.cy},
                                     PresentsTransparent());
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnSize(WPARAM wParam, LRESULT& lRes) {
  if (wParam == SIZE_MINIMIZED) return false;
  EnsureSurface();
  NeedUpdate();
  Invalidate();
  if (m_focus != nullptr) {
    TEventUI ev;
    ev.Type = UIEVENT_WINDOWSIZE;
    ev.pSender = m_focus;
    m_focus->Event(ev);
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnGetMinMaxInfo(LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (info == nullptr) return false;
  if (m_minWindow.cx > 0) info->ptMinTrackSize.x = m_minWindow.cx;
  if (m_minWindow.cy > 0) info->ptMinTrackSize.y = m_minWindow.cy;
  if (m_maxWindow.cx > 0) info->ptMaxTrackSize.x = m_maxWindow.cx;
  if (m_maxWindow.cy > 0) info->ptMaxTrackSize.y = m_maxWindow.cy;
  // The window's own handling still runs and may narrow the limits further.
  return false;
}

bool CPaintManagerUI::OnTimer(WPARAM wParam, LRESULT& lRes) {
  if (wParam == CToolTip::kTimerId) {
    if (m_toolTip != nullptr) m_toolTip->OnTimer();
    lRes = 0;
    return true;
  }
  for (const TimerInfo& t : m_timers) {
    if (t.nativeId != wParam) continue;
    TEventUI ev;
    ev.Type = UIEVENT_TIMER;
    ev.pSender = t.control;
    ev.wParam = t.localId;
    ev.ptMouse = m_lastMousePos;
    ev.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
    t.control->Event(ev);
    break;
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  const POINT pt = TrackMousePoint(lParam, false);
  CControlUI* hit = FindOwnControl(pt);
  if (hit != m_eventHover) {
    CControlUI* old = m_eventHover;
    m_eventHover = hit;
    if (old != nullptr) DispatchMouseEvent(old, UIEVENT_MOUSELEAVE, pt, wParam);
    // The leave handler may have moved the hover on already.
    if (hit != nullptr && m_eventHover == hit)
      DispatchMouseEvent(hit, UIEVENT_MOUSEENTER, pt, wParam);
  }
  if (m_eventClick != nullptr) {
    HideToolTip();
  } else {
    if (m_toolTip == nullptr) m_toolTip = std::make_unique<CToolTip>(*this);
    m_toolTip->PointerAt(m_eventHover, pt);
  }
  if (m_eventClick != nullptr) {
    // A pressed control follows the pointer wherever it goes.
    DispatchMouseEvent(m_eventClick, UIEVENT_MOUSEMOVE, pt, wParam);
  } else if (m_eventHover != nullptr) {
    SetCursorShape(CursorShape::kArrow);
    DispatchMouseEvent(m_eventHover, UIEVENT_SETCURSOR, pt, wParam);
    if (m_eventHover != nullptr) DispatchMouseEvent(m_eventHover, UIEVENT_MOUSEMOVE, pt, wParam);
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  HideToolTip();
  const POINT pt = TrackMousePoint(lParam, false);
  CControlUI* control = FindOwnControl(pt);
  if (control == nullptr) return false;
  control->SetFocus();
  // The focus change may have run handlers that removed the control.
  if (!IsInTree(control)) return true;
  const int type = uMsg == WM_LBUTTONDOWN     ? UIEVENT_BUTTONDOWN
                   : uMsg == WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK
                                              : UIEVENT_RBUTTONDOWN;
  // Only the left button is tracked to its release.
  if (uMsg != WM_RBUTTONDOWN) {
    m_eventClick = control;
    SetCapture();
  }
  DispatchMouseEvent(control, type, pt, wParam);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnLeftButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  const POINT pt = TrackMousePoint(lParam, false);
  ReleaseCapture();
  CControlUI* control = m_eventClick;
  m_eventClick = nullptr;
  if (control == nullptr) return false;
  DispatchMouseEvent(control, UIEVENT_BUTTONUP, pt, wParam);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnRightButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  const POINT pt = TrackMousePoint(lParam, false);
  CControlUI* control = FindOwnControl(pt);
  if (control == nullptr) return false;
  DispatchMouseEvent(control, UIEVENT_RBUTTONUP, pt, wParam);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnContextMenu(LPARAM lParam, LRESULT& lRes) {
  const POINT pt = TrackMousePoint(lParam, true);
  CControlUI* control = FindOwnControl(pt);
  if (control == nullptr) return false;
  DispatchMouseEvent(control, UIEVENT_CONTEXTMENU, pt, 0, reinterpret_cast<WPARAM>(control), 0);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnMouseWheel(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  const POINT pt = TrackMousePoint(lParam, true);
  if (FindOwnControl(pt) == nullptr) return false;
  // One scroll-wheel event per notch (WHEEL_DELTA); finer wheels add up
  // until they make a notch, and a change of direction starts afresh.
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  if ((delta < 0) != (m_wheelRemainder < 0)) m_wheelRemainder = 0;
  m_wheelRemainder += delta;
  const int notches = m_wheelRemainder / WHEEL_DELTA;
  m_wheelRemainder -= notches * WHEEL_DELTA;
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    // Each step finds the control again: the previous one may have
    // scrolled another control under the pointer or removed itself.
    CControlUI* control = FindOwnControl(pt);
    if (control == nullptr) break;
    DispatchMouseEvent(control, UIEVENT_SCROLLWHEEL, pt, LOWORD(wParam),
                       MAKEWPARAM(notches < 0 ? SB_LINEDOWN : SB_LINEUP, 0), lParam);
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (uMsg == WM_KEYDOWN) HideToolTip();
  // A key's release goes to the control that saw it pressed, even when the
  // focus moved in between.
  CControlUI* target = (uMsg == WM_KEYUP && m_eventKey) ? m_eventKey : m_focus;
  if (target == nullptr) return false;
  if (uMsg == WM_KEYDOWN) m_eventKey = target;
  TEventUI ev;
  ev.Type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
  ev.pSender = target;
  ev.chKey = static_cast<unsigned int>(wParam);
  ev.ptMouse = m_lastMousePos;
  ev.wParam = wParam;
  ev.lParam = lParam;
  ev.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
  target->Event(ev);
  if (uMsg == WM_KEYUP) m_eventKey = nullptr;
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnEnable(WPARAM wParam) {
  // A disabled window gets no more input, so a press in progress can never
  // see its release: forget it (and the hover) now, so that the window
  // behaves normally once it is enabled again.
  if (wParam == 0) CancelMouseTracking();
  return false;
}

bool CPaintManagerUI::OnMouseLeave() {
  HideToolTip();
  if (m_eventHover != nullptr) {
    CControlUI* old = m_eventHover;
    m_eventHover = nullptr;
    DispatchMouseEvent(old, UIEVENT_MOUSELEAVE, m_lastMousePos, 0);
  }
  return false;
}

}  // namespace zt
