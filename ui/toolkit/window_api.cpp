/*
 * Offers window functions in the Win32 manner as free functions over the one WindowSystem, so
 * callers need only a handle. A window has no separate frame here: its client area is its whole
 * screen rectangle moved to 0, 0, and the coordinate conversions rest on that. Cursor shapes and
 * icon images go to the system's backend.
 */
#include "ui/toolkit/window_api.h"

#include "ui/toolkit/backend/window_backend.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/window_system.h"

namespace zt {

namespace {
WindowSystem& WS() { return WindowSystem::Instance(); }
}  // namespace

bool IsWindow(HWND hWnd) { return WS().Exists(hWnd); }
DWORD GetWindowStyle(HWND hWnd) { return WS().Style(hWnd); }
void SetWindowStyle(HWND hWnd, DWORD style) { WS().SetStyle(hWnd, style); }
DWORD GetWindowExStyle(HWND hWnd) { return WS().ExStyle(hWnd); }
void SetWindowExStyle(HWND hWnd, DWORD exStyle) { WS().SetExStyle(hWnd, exStyle); }

// A window at {100, 50, 500, 350} gives {0, 0, 400, 300}. For an unknown handle rc is left
// untouched.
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
  return WS().Move(hWnd, RECT{x, y, x + cx, y + cy});
}

// Starts from the current rectangle, so whatever a flag excludes keeps its value. Only SWP_NOMOVE
// and SWP_NOSIZE are looked at; the handle for the stacking order is ignored.
bool SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!WS().Exists(hWnd)) return false;
  RECT rc = WS().ScreenRect(hWnd);
  if (!(flags & SWP_NOMOVE)) {
    rc = RECT{x, y, x + rc.Width(), y + rc.Height()};
  }
  if (!(flags & SWP_NOSIZE)) {
    // Must follow the move step, since the new size is measured from the new left and top.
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

// For a window at 100, 50 the screen point 130, 70 becomes 30, 20.
bool ScreenToClient(HWND hWnd, POINT* pt) {
  if (!WS().Exists(hWnd)) return false;
  RECT rc = WS().ScreenRect(hWnd);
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
void SetFocusWindow(HWND hWnd) { WS().SetFocus(hWnd); }
bool DestroyWindow(HWND hWnd) { return WS().Destroy(hWnd); }

bool GetCursorPos(POINT* pt) {
  *pt = WS().CursorPos();
  return true;
}

RECT GetMonitorWorkArea(HWND hWnd) { return WS().WorkArea(hWnd); }

// Only the ellipse size is passed on, not the rectangle.
void SetWindowRoundRegion(HWND hWnd, const RECT&, int cx, int cy) {
  WS().SetRoundRegion(hWnd, SIZE{cx, cy});
}

void SetWindowIconImage(HWND hWnd, const void* data, size_t size) {
  if (!WS().Exists(hWnd) || data == nullptr || size == 0) return;
  // The decoded image belongs to this function and lives just until SetNativeIcon returns. Data
  // that cannot be decoded leaves the icon as it was.
  TImageInfo* image = ImageCache::Decode(std::string(static_cast<const char*>(data), size), 0);
  if (image == nullptr) return;
  WS().Backend().SetNativeIcon(hWnd, *image);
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
