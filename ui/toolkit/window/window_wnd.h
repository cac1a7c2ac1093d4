// CWindowWnd: one top-level window of the program. A derived class supplies
// the class name and HandleMessage; the toolkit routes every message of the
// window to HandleMessage, whose base version is the default processing
// (close destroys, system commands minimise/maximise/restore, hit tests are
// client area). After the window's last message (WM_NCDESTROY) the toolkit
// calls OnFinalMessage, where a heap-created window may delete itself; the
// object must not be touched by the toolkit after that.
#pragma once

#include <string>

#include "ui/toolkit/gfx/ui_types.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const;
  operator HWND() const { return GetHWND(); }

  // Creates the window (owned by hwndParent when given) and sends WM_CREATE
  // to HandleMessage; returns null when WM_CREATE answered -1. Positions
  // and sizes of CW_USEDEFAULT take the toolkit's defaults. The window is
  // shown at once when the style has WS_VISIBLE.
  HWND Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
              int cy = CW_USEDEFAULT);
  HWND Create(HWND hwndParent, const char* pstrName, DWORD dwStyle, DWORD dwExStyle,
              const RECT& rc);
  // Shows the window and runs a nested message loop until it is destroyed;
  // the owner is disabled meanwhile (it lets go of a press in progress) and
  // gets no input. Returns the value given to Close. A quit message ends
  // the loop early (returning the result so far, 0 by default) and is
  // passed on to the enclosing loop; no other quit message is ever left
  // behind. Headless tests drive the loop with the modal hook (headless.h).
  UINT ShowModal();
  // Posts WM_CLOSE with nRet as wParam.
  void Close(UINT nRet = 1);
  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  void CenterWindow();      // over the owner, or the work area without one
  void SetIcon(UINT nRes);  // records the icon resource id (for WM_SETICON)

  LRESULT SendMessageA(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessageA(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(uMsg, wParam, lParam);
  }
  bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return PostMessageA(uMsg, wParam, lParam);
  }
  void ResizeClient(int cx = -1, int cy = -1);

  virtual const char* GetWindowClassName() const = 0;
  virtual const char* GetSuperClassName() const;
  virtual UINT GetClassStyle() const;
  // Default processing of a message.
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd);

 private:
  friend class WindowSystem;
  HWND m_windowHandle = nullptr;
};

}  // namespace zt
