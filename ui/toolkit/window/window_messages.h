// The message codes, key codes, hit-test codes, system commands and window
// styles of the toolkit's windows. Windows receive these through
// CWindowWnd::HandleMessage; values that callers compare with numbers they
// were given (keys, hit-test codes, commands, styles) keep those numbers,
// the rest are the toolkit's own. Codes from WM_USER up are free for the
// program's private messages.
#pragma once

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

// --- Window messages -------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;  // lParam: the CREATESTRUCT-like WindowCreateInfo*
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;  // wParam: SIZE_*; lParam: MAKELPARAM(width, height)
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;   // wParam: the window that lost the focus
inline constexpr UINT WM_KILLFOCUS = 0x0008;  // wParam: the window that gets the focus (or 0)
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;  // wParam: the result handed to Close
inline constexpr UINT WM_QUIT = 0x0012;   // wParam: the exit code
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;  // lParam: MINMAXINFO*
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;  // lParam: MAKELPARAM(screen x, screen y)
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;  // wParam: 1 active look, 0 inactive
inline constexpr UINT WM_KEYDOWN = 0x0100;     // wParam: VK_* key code
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;  // wParam: the Unicode code point typed
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;   // wParam: SC_*
inline constexpr UINT WM_TIMER = 0x0113;        // wParam: the window timer id
inline constexpr UINT WM_CONTEXTMENU = 0x007B;  // lParam: MAKELPARAM(screen x, screen y)
// Mouse messages: lParam MAKELPARAM(client x, client y), wParam MK_* flags.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
// wParam: MAKEWPARAM(MK_* flags, signed delta, WHEEL_DELTA a notch);
// lParam: MAKELPARAM(screen x, screen y).
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Toolkit-internal: delivers the paint manager's asynchronous notifications.
inline constexpr UINT kAsyncNotifyMessage = 0x0390;
// Toolkit-internal: deletes controls removed during an event, once it is over.
inline constexpr UINT kCleanupMessage = 0x0391;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr int WHEEL_DELTA = 120;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse key-state flags.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;

// Scroll requests carried in the low word of a wheel event's parameter.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;

// --- Key codes -------------------------------------------------------------
inline constexpr UINT VK_BACK = 8;
inline constexpr UINT VK_TAB = 9;
inline constexpr UINT VK_RETURN = 13;
inline constexpr UINT VK_SHIFT = 16;
inline constexpr UINT VK_CONTROL = 17;
inline constexpr UINT VK_MENU = 18;
inline constexpr UINT VK_ESCAPE = 27;
inline constexpr UINT VK_SPACE = 32;
inline constexpr UINT VK_PRIOR = 33;
inline constexpr UINT VK_NEXT = 34;
inline constexpr UINT VK_END = 35;
inline constexpr UINT VK_HOME = 36;
inline constexpr UINT VK_LEFT = 37;
inline constexpr UINT VK_UP = 38;
inline constexpr UINT VK_RIGHT = 39;
inline constexpr UINT VK_DOWN = 40;
inline constexpr UINT VK_INSERT = 45;
inline constexpr UINT VK_DELETE = 46;
inline constexpr UINT VK_APPS = 93;  // the Menu key
inline constexpr UINT VK_F4 = 115;
inline constexpr UINT VK_F5 = 116;
inline constexpr UINT VK_F10 = 121;
// Letters and digits are their upper-case ASCII codes ('A' = 65, '0' = 48).

// --- Hit-test results ------------------------------------------------------
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;

// --- System commands (WM_SYSCOMMAND wParam) --------------------------------
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// --- Window styles ---------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
inline constexpr DWORD UI_WNDSTYLE_DIALOG = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
// A window that never takes the keyboard focus (a tooltip).
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
// A pop-up window: WS_POPUP without a caption and with WS_EX_TOOLWINDOW, as
// menus and drop-downs are created. It is override-redirect where the
// window system has that (no decoration, never placed or moved by a window
// manager) and closes itself on WM_KILLFOCUS; the focus leaving the program
// (a click on another program's window or the desktop) reaches the
// toolkit's focus window as WM_KILLFOCUS with no new focus window (wParam 0).
inline bool IsPopupWindowStyle(DWORD style, DWORD exStyle) {
  return (style & WS_POPUP) != 0 && (style & WS_CAPTION) == 0 && (exStyle & WS_EX_TOOLWINDOW) != 0;
}

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_SAVEBITS = 0x0800;

// Default position or size for CWindowWnd::Create.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// WM_SETICON kinds.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// The sizes a window may take; WM_GETMINMAXINFO fills it in.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;      // size of a maximised window
  POINT ptMaxPosition;  // position of a maximised window
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// What WM_CREATE carries in lParam.
struct WindowCreateInfo {
  HWND hwndParent = nullptr;
  const char* title = "";
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// --- Cursor shapes ---------------------------------------------------------
// Mouse cursor shapes a control may ask for while the pointer is over it.
enum class CursorShape { kArrow, kHand, kIBeam, kSizeWE, kSizeNS, kWait };

}  // namespace zt
