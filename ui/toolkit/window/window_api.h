// Window functions by handle, for code that holds a window handle rather
// than the window object: styles, rectangles, state, coordinates, focus,
// the monitor work area, window shape and the thread's quit message.
// Unknown (or destroyed) handles are ignored: getters return 0 or empty.
#pragma once

#include <cstddef>
#include <string>

#include "ui/toolkit/gfx/ui_types.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

bool IsWindow(HWND hWnd);
DWORD GetWindowStyle(HWND hWnd);
void SetWindowStyle(HWND hWnd, DWORD style);
DWORD GetWindowExStyle(HWND hWnd);
void SetWindowExStyle(HWND hWnd, DWORD exStyle);
// Client rectangle: (0, 0, width, height).
bool GetClientRect(HWND hWnd, RECT* rc);
// Window rectangle in screen coordinates.
bool GetWindowRect(HWND hWnd, RECT* rc);
// Moves and/or sizes; a size change sends WM_SIZE.
bool MoveWindow(HWND hWnd, int x, int y, int cx, int cy, bool repaint = true);
enum : UINT { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_FRAMECHANGED = 0x20 };
bool SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool IsIconic(HWND hWnd);
bool IsZoomed(HWND hWnd);
bool IsWindowVisible(HWND hWnd);
bool IsWindowEnabled(HWND hWnd);
bool EnableWindow(HWND hWnd, bool enable);
bool ScreenToClient(HWND hWnd, POINT* pt);
bool ClientToScreen(HWND hWnd, POINT* pt);
// The owner given to Create (null for none).
HWND GetParent(HWND hWnd);
HWND GetFocusWindow();
// Gives the keyboard focus to a window: the previous one gets WM_KILLFOCUS,
// the new one WM_SETFOCUS.
void SetFocusWindow(HWND hWnd);
bool DestroyWindow(HWND hWnd);
// The cursor position in screen coordinates (last known).
bool GetCursorPos(POINT* pt);
// The topmost visible window of the program at a screen point: a pop-up
// before other windows, then the most recently shown or activated. Null
// when none of the program's windows is there.
HWND WindowFromPoint(POINT pt);

// Synthesised mouse input, queued like the user's own for the program's
// window under the pointer (nothing happens over another program's window).
// Without MOUSEEVENTF_MOVE the pointer stays where it is and dx, dy are
// ignored; with it the pointer first moves by dx, dy pixels, or with
// MOUSEEVENTF_ABSOLUTE to dx, dy in 0..65535 across the desktop's work
// area. Button flags are sent in the order down before up, left before right.
enum : DWORD {
  MOUSEEVENTF_MOVE = 0x0001,
  MOUSEEVENTF_LEFTDOWN = 0x0002,
  MOUSEEVENTF_LEFTUP = 0x0004,
  MOUSEEVENTF_RIGHTDOWN = 0x0008,
  MOUSEEVENTF_RIGHTUP = 0x0010,
  MOUSEEVENTF_ABSOLUTE = 0x8000,
};
void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, ULONG_PTR dwExtraInfo);
// Usable area of the display that holds most of the window (the whole
// desktop for a null handle).
RECT GetMonitorWorkArea(HWND hWnd);
// Window shape: a rounded rectangle (cx, cy: corner ellipse), or
// rectangular again with 0, 0. Pixels outside are not shown.
void SetWindowRoundRegion(HWND hWnd, const RECT& rc, int cx, int cy);
// The window's icon from encoded image bytes (PNG/BMP).
void SetWindowIconImage(HWND hWnd, const void* data, size_t size);
void SetWindowTitle(HWND hWnd, const char* title);

// Messages by handle; posting to an unknown window fails.
LRESULT SendMessageTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
bool PostMessageTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Ends the outermost message loop with exitCode (after nested ones pass it
// on).
void PostQuitMessage(int exitCode);

// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is held, as the
// key messages delivered so far tell: a key message handler sees the state
// of the moment its key was pressed.
bool IsKeyDown(UINT vk);

// Drops the user's input not yet handled (keys, clicks, pointer moves),
// for a window that was busy and refuses what came meanwhile.
void DiscardQueuedInput();

// The desktop's clipboard text (UTF-8); empty when it holds no text. Without
// a display the clipboard lives in the process.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

// CursorShape: window_messages.h.
void SetCursorShape(CursorShape shape);

}  // namespace zt
