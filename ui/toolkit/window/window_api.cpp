/*
 * Gives code that holds only a window handle access to the window system. Most functions pass
 * straight to the one WindowSystem instance, and the icon and cursor go on to its backend. The
 * rest convert between position-and-size and edge rectangles, or between screen and client
 * coordinates, using the window's screen rectangle. mouse_event builds on the same calls to move
 * the pointer and queue mouse messages.
 */
#include "ui/toolkit/window/window_api.h"

#include "ui/toolkit/gfx/image_cache.h"
#include "ui/toolkit/window/backend/window_backend.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

namespace {
WindowSystem& WS() { return WindowSystem::Instance(); }
}  // namespace

bool IsWindow(HWND hWnd) { return WS().Exists(hWnd); }
DWORD GetWindowStyle(HWND hWnd) { return WS().Style(hWnd); }
void SetWindowStyle(HWND hWnd, DWORD style) { WS().SetStyle(hWnd, style); }
DWORD GetWindowExStyle(HWND hWnd) { return WS().ExStyle(hWnd); }
void SetWindowExStyle(HWND hWnd, DWORD exStyle) { WS().SetExStyle(hWnd, exStyle); }

// The client area is the full window rectangle moved to the origin: a window at {100, 50, 500,
// 350} gives {0, 0, 400, 300}. For an unknown handle rc is left unchanged.
bool GetClientRect(HWND hWnd, RECT* rc) {
  if (!WS().Exists(hWnd)) return false;
  RECT s = WS().ScreenRect(hWnd);
  *rc = RECT{0, 0, s.Width(), s.Height()};
  return true;
}

bool GetWindowRect(HWND hWnd, RECT* rc) {
  if (!WS().Exists(hWnd)) return false;
  *rc = WS().ScreenRect(hWnd);
  return true;
}

bool MoveWindow(HWND hWnd, int x, int y, int cx, int cy, bool) {
  // Turns the size into edges: 10, 20, 300, 200 becomes {10, 20, 310, 220}. The repaint argument
  // is ignored.
  return WS().Move(hWnd, RECT{x, y, x + cx, y + cy});
}

// Starts from the current rectangle and replaces only what the flags allow. The insert-after
// handle and the other flags have no effect here.
bool SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!WS().Exists(hWnd)) return false;
  RECT rc = WS().ScreenRect(hWnd);
  if (!(flags & SWP_NOMOVE)) {
    // Moves with the old size; the size step below then measures from the new left and top. With
    // {10, 10, 110, 60}, x = 30, y = 40 and SWP_NOSIZE the result is {30, 40, 130, 90}.
    rc = RECT{x, y, x + rc.Width(), y + rc.Height()};
  }
  if (!(flags & SWP_NOSIZE)) {
    rc.right = rc.left + cx;
    rc.bottom = rc.top + cy;
  }
  return WS().Move(hWnd, rc);
}

bool IsIconic(HWND hWnd) { return WS().IsIconic(hWnd); }
bool IsZoomed(HWND hWnd) { return WS().IsZoomed(hWnd); }
bool IsWindowVisible(HWND hWnd) { return WS().IsVisible(hWnd); }
bool IsWindowEnabled(HWND hWnd) { return WS().IsEnabled(hWnd); }
bool EnableWindow(HWND hWnd, bool enable) { return WS().Enable(hWnd, enable); }

bool ScreenToClient(HWND hWnd, POINT* pt) {
  if (!WS().Exists(hWnd)) return false;
  RECT rc = WS().ScreenRect(hWnd);
  // Client coordinates start at the window's top left corner: for a window at (100, 50), screen
  // point (130, 70) becomes (30, 20).
  pt->x -= rc.left;
  pt->y -= rc.top;
  return true;
}

bool ClientToScreen(HWND hWnd, POINT* pt) {
  if (!WS().Exists(hWnd)) return false;
  RECT rc = WS().ScreenRect(hWnd);
  pt->x += rc.left;
  pt->y += rc.top;
  return true;
}

HWND GetParent(HWND hWnd) { return WS().Owner(hWnd); }
HWND GetFocusWindow() { return WS().Focus(); }
bool IsKeyDown(UINT vk) { return WS().IsKeyDown(vk); }
void DiscardQueuedInput() { WS().DiscardQueuedInput(); }
std::string GetClipboardText() { return WS().ClipboardText(); }
void SetClipboardText(const std::string& text) { WS().SetClipboardText(text); }
void SetFocusWindow(HWND hWnd) { WS().SetFocus(hWnd); }
bool DestroyWindow(HWND hWnd) { return WS().Destroy(hWnd); }

bool GetCursorPos(POINT* pt) {
  *pt = WS().CursorPos();
  return true;
}

HWND WindowFromPoint(POINT pt) { return WS().WindowFromPoint(pt); }

// Moves the pointer first, then finds the window under the new position, so button messages go to
// where the pointer ends up.
void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
  WindowSystem& ws = WS();
  POINT pt = ws.CursorPos();
  if (dwFlags & MOUSEEVENTF_MOVE) {
    if (dwFlags & MOUSEEVENTF_ABSOLUTE) {
      const RECT desk = ws.WorkArea(nullptr);
      // Scales 0..65535 to the work area, in 64 bits so the product cannot overflow. With left 0
      // and width 1920, dx = 32768 gives 960 and 65535 gives 1919, the last column.
      pt.x =
          desk.left + static_cast<int>(static_cast<long long>(dx & 0xFFFF) * desk.Width() / 65536);
      pt.y =
          desk.top + static_cast<int>(static_cast<long long>(dy & 0xFFFF) * desk.Height() / 65536);
    } else {
      // The cast lets an unsigned dx carry a negative step: 0xFFFFFFFF moves one pixel left.
      pt.x += static_cast<int>(dx);
      pt.y += static_cast<int>(dy);
    }
    ws.SetCursorPos(pt);
  }
  const HWND target = ws.WindowFromPoint(pt);
  // A move has already taken effect by now, even if no window is there to be told.
  if (target == nullptr) return;
  const RECT rc = ws.ScreenRect(target);
  const LPARAM at = MAKELPARAM(pt.x - rc.left, pt.y - rc.top);
  if (dwFlags & MOUSEEVENTF_MOVE) ws.PostInput(target, WM_MOUSEMOVE, 0, at);
  if (dwFlags & MOUSEEVENTF_LEFTDOWN) ws.PostInput(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (dwFlags & MOUSEEVENTF_LEFTUP) ws.PostInput(target, WM_LBUTTONUP, 0, at);
  if (dwFlags & MOUSEEVENTF_RIGHTDOWN) ws.PostInput(target, WM_RBUTTONDOWN, MK_RBUTTON, at);
  if (dwFlags & MOUSEEVENTF_RIGHTUP) {
    ws.PostInput(target, WM_RBUTTONUP, 0, at);
    // The context menu request follows the button release and carries screen coordinates, unlike
    // the client coordinates in the mouse messages.
    ws.PostInput(target, WM_CONTEXTMENU, 0, MAKELPARAM(pt.x, pt.y));
  }
}

RECT GetMonitorWorkArea(HWND hWnd) { return WS().WorkArea(hWnd); }

void SetWindowRoundRegion(HWND hWnd, const RECT&, int cx, int cy) {
  // The rectangle argument is ignored; only the corner size is passed on.
  WS().SetRoundRegion(hWnd, SIZE{cx, cy});
}

void SetWindowIconImage(HWND hWnd, const void* data, size_t size) {
  if (!WS().Exists(hWnd) || data == nullptr || size == 0) return;
  TImageInfo* image = ImageCache::Decode(std::string(static_cast<const char*>(data), size), 0);
  // Data that cannot be decoded leaves the window's icon as it was.
  if (image == nullptr) return;
  WS().Backend().SetNativeIcon(hWnd, *image);
  // The decoded image is freed right after the call, so the backend must take what it needs during
  // SetNativeIcon.
  ImageCache::FreeImage(image);
}

void SetWindowTitle(HWND hWnd, const char* title) { WS().SetTitle(hWnd, title); }

LRESULT SendMessageTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WS().Send(hWnd, uMsg, wParam, lParam);
}

bool PostMessageTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == nullptr) return false;
  return WS().Post(hWnd, uMsg, wParam, lParam);
}

void PostQuitMessage(int exitCode) { WS().PostQuit(exitCode); }

void SetCursorShape(CursorShape shape) { WS().Backend().SetCursor(shape); }

}  // namespace zt
