// The seam between the toolkit's window system and a windowing system. The
// window system owns the message queue, timers and window records; a
// backend creates native windows, shows their pixels and turns native input
// into calls of its host, the window system (PostInput, OnNative*). Two
// backends exist: SDL2 (real or SDL's own headless drivers) and pure
// headless (no native windows at all, virtual clock). Only the window
// system creates one; the backend knows it only as IWindowBackendHost.
#pragma once

#include <cairo.h>
#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/gfx/ui_types.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

struct TImageInfo;

// What a backend reports to and asks of the window system that created it
// (WindowSystem implements it; the members mean what they mean there).
class IWindowBackendHost {
 public:
  virtual bool Exists(HWND hWnd) const = 0;
  virtual HWND Owner(HWND hWnd) const = 0;
  virtual HWND Focus() const = 0;
  virtual void SetFocus(HWND hWnd, bool fromNative = false) = 0;
  virtual HWND ModalWindow() const = 0;
  virtual bool IsEnabled(HWND hWnd) const = 0;
  virtual bool IsIconic(HWND hWnd) const = 0;
  virtual RECT ScreenRect(HWND hWnd) const = 0;
  virtual UINT ClassStyle(HWND hWnd) const = 0;
  virtual bool Move(HWND hWnd, const RECT& screenRect, bool fromNative = false) = 0;
  virtual void OnNativeIconic(HWND hWnd, bool iconic) = 0;
  virtual void ExposeWindow(HWND hWnd) = 0;
  virtual LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool Post(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void PostInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void PostQuit(int exitCode) = 0;
  virtual void EnterNativeCallback() = 0;
  virtual void LeaveNativeCallback() = 0;

 protected:
  ~IWindowBackendHost() = default;
};

class IWindowBackend {
 public:
  virtual ~IWindowBackend() = default;
  virtual bool IsHeadless() const = 0;
  // Whether its windows reach a display a user sees: false for the pure
  // headless backend and for SDL's own off-screen drivers when nobody asked
  // for them (SDL falls back to one when no display can be opened).
  virtual bool ReachesDisplay() const { return !IsHeadless(); }
  virtual bool CreateNativeWindow(HWND hWnd, const char* title, const RECT& screenRect, DWORD style,
                                  DWORD exStyle) = 0;
  virtual void DestroyNativeWindow(HWND hWnd) = 0;
  virtual void ShowNativeWindow(HWND hWnd, bool show, bool takeFocus) = 0;
  virtual void MoveNativeWindow(HWND hWnd, const RECT& screenRect) = 0;
  // Tells the window manager the smallest size the user may give the
  // window (0 in a dimension: no limit there).
  virtual void SetNativeMinimumSize(HWND hWnd, SIZE minimum) = 0;
  virtual void MinimizeNativeWindow(HWND hWnd) = 0;
  virtual void RaiseNativeWindow(HWND hWnd) = 0;
  virtual void SetNativeTitle(HWND hWnd, const char* title) = 0;
  virtual void SetNativeIcon(HWND hWnd, const TImageInfo& image) = 0;
  // Copies `dirty` (client coordinates) of the surface to the window; the
  // corner ellipse (0, 0 for none) and, for a `transparent` background, the
  // surface's alpha shape the window's visible area (window_shape.h).
  virtual void Present(HWND hWnd, cairo_surface_t* surface, const RECT& dirty, SIZE roundCorner,
                       bool transparent) = 0;
  virtual RECT WorkArea(HWND hWnd) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // Waits up to timeoutMs (-1: until something happens) for native events
  // and delivers them.
  virtual void WaitEvents(int timeoutMs) = 0;
  // The next WaitEvents also returns when one of `fds` is ready for its
  // events (empty: none). The window system arms this before each wait; a
  // backend without a native wait of its own leaves it to the window
  // system's poll.
  virtual void WakeOnReadable(const std::vector<pollfd>& fds) { (void)fds; }
  virtual std::uint64_t NowMs() = 0;
  // The desktop's clipboard; false when the backend has none (the window
  // system then keeps the text itself).
  virtual bool GetClipboard(std::string*) { return false; }
  virtual bool SetClipboard(const std::string&) { return false; }
};

std::unique_ptr<IWindowBackend> CreateSdlBackend(IWindowBackendHost& host);
std::unique_ptr<IWindowBackend> CreateHeadlessBackend();

// The headless backend's virtual clock.
void HeadlessClockAdvance(unsigned int ms);

}  // namespace zt
