/*
 * Wraps one window of the toolkit in an object: Create asks the shared WindowSystem for a handle,
 * and the other methods pass that handle back to it. A null m_windowHandle means there is no
 * window, and most methods then return at once. Messages travel the other way, from WindowSystem
 * into the virtual HandleMessage, whose base version hands them to DefaultProc.
 */
#include "ui/toolkit/window/window_wnd.h"

#include <algorithm>

#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  // A window object deleted while its window lives: the window goes with it,
  // without calling back into the half-destroyed object.
  if (m_windowHandle != nullptr) {
    HWND h = m_windowHandle;
    m_windowHandle = nullptr;
    WindowSystem& ws = WindowSystem::Instance();
    // The derived part of the object is already gone here, so a message arriving now could not
    // reach its overrides; that is why Detach comes before Destroy.
    ws.Detach(h);
    ws.Destroy(h);
  }
}

HWND CWindowWnd::GetHWND() const { return m_windowHandle; }

const char* CWindowWnd::GetSuperClassName() const { return nullptr; }

UINT CWindowWnd::GetClassStyle() const { return 0; }

// Handlers run inside this call and may destroy the window, or even delete the object. So after
// WM_CREATE only the local h is used, never a member, and Exists is asked again after each
// message.
HWND CWindowWnd::Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle,
                        int x, int y, int cx, int cy) {
  WindowSystem& ws = WindowSystem::Instance();
  HWND h = ws.CreateWindowFor(this, hwndParent, pstrName, dwStyle, dwExStyle, x, y, cx, cy,
                              GetClassStyle());
  if (h == nullptr) return nullptr;
  // Stored before WM_CREATE goes out, because handlers such as WindowImplBase::OnCreate read
  // GetHWND().
  m_windowHandle = h;
  // Read back rather than taken from the arguments, which may be CW_USEDEFAULT.
  RECT rc = ws.ScreenRect(h);
  WindowCreateInfo info{
      hwndParent, pstrName ? pstrName : "", dwStyle, dwExStyle, rc.left, rc.top, rc.Width(),
      rc.Height()};
  if (ws.Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&info)) == -1) {
    ws.Destroy(h);
    return nullptr;
  }
  if (!ws.Exists(h)) return nullptr;
  ws.Send(h, WM_SIZE, SIZE_RESTORED,
          MAKELPARAM(ws.ScreenRect(h).Width(), ws.ScreenRect(h).Height()));
  if (ws.Exists(h) && (dwStyle & WS_VISIBLE)) ws.Show(h, true, true);
  return ws.Exists(h) ? h : nullptr;
}

HWND CWindowWnd::Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle,
                        const RECT& rc) {
  return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.Width(), rc.Height());
}

UINT CWindowWnd::ShowModal() {
  if (m_windowHandle == nullptr) return 0;
  // The object may delete itself while the loop runs: only the handle is
  // used from here on.
  return WindowSystem::Instance().RunModal(m_windowHandle);
}

// Posting lets the caller, often a click handler of this window, finish before the window goes
// away.
void CWindowWnd::Close(UINT nRet) {
  if (m_windowHandle == nullptr) return;
  WindowSystem::Instance().Post(m_windowHandle, WM_CLOSE, nRet, 0);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (m_windowHandle == nullptr) return;
  WindowSystem::Instance().Show(m_windowHandle, bShow, bTakeFocus);
}

void CWindowWnd::CenterWindow() {
  if (m_windowHandle == nullptr) return;
  WindowSystem& ws = WindowSystem::Instance();
  RECT rc = ws.ScreenRect(m_windowHandle);
  RECT work = ws.WorkArea(m_windowHandle);
  RECT area = work;
  HWND owner = ws.Owner(m_windowHandle);
  // A hidden or minimised owner gives no useful place, so the work area is used instead.
  if (owner != nullptr && ws.IsVisible(owner) && !ws.IsIconic(owner)) area = ws.ScreenRect(owner);
  int x = area.left + (area.Width() - rc.Width()) / 2;
  int y = area.top + (area.Height() - rc.Height()) / 2;
  // Keep the window on the work area.
  x = std::max(work.left, std::min(x, work.right - rc.Width()));
  // The outer max wins when the window is too big: with a work area from 0 to 700 and a height of
  // 900, min gives -200 and max brings y back to 0.
  y = std::max(work.top, std::min(y, work.bottom - rc.Height()));
  ws.Move(m_windowHandle, RECT{x, y, x + rc.Width(), y + rc.Height()});
}

void CWindowWnd::SetIcon(UINT nRes) {
  if (m_windowHandle == nullptr) return;
  WindowSystem::Instance().Send(m_windowHandle, WM_SETICON, ICON_BIG, static_cast<LPARAM>(nRes));
}

LRESULT CWindowWnd::SendMessageA(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowSystem::Instance().Send(m_windowHandle, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessageA(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (m_windowHandle == nullptr) return false;
  return WindowSystem::Instance().Post(m_windowHandle, uMsg, wParam, lParam);
}

// A negative value keeps that dimension: ResizeClient(-1, 400) turns 800x600 into 800x400, with
// the top left corner fixed.
void CWindowWnd::ResizeClient(int cx, int cy) {
  if (m_windowHandle == nullptr) return;
  WindowSystem& ws = WindowSystem::Instance();
  RECT rc = ws.ScreenRect(m_windowHandle);
  if (cx >= 0) rc.right = rc.left + cx;
  if (cy >= 0) rc.bottom = rc.top + cy;
  ws.Move(m_windowHandle, rc);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowSystem::Instance().DefaultProc(m_windowHandle, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

}  // namespace zt
