#include "ui/toolkit/window/backend/x11_errors.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace zt {

namespace {

// Error and request codes from the X protocol, here so that the decision
// can be tested without the Xlib headers in the test.
constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadMatch = 8;
constexpr unsigned char kSetInputFocus = 42;

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::set<unsigned long>& Held() {
  static std::set<unsigned long> s;
  return s;
}
std::atomic<unsigned long> g_dropped{0};

void SetHeld(unsigned long resource, bool held) {
  std::lock_guard<std::mutex> guard(Lock());
  if (held)
    Held().insert(resource);
  else
    Held().erase(resource);
}

#if defined(SDL_VIDEO_DRIVER_X11)
XErrorHandler g_previous = nullptr;
bool g_installed = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (IsHarmlessX11Error(error->error_code, error->request_code, error->resourceid)) {
    if (g_dropped.fetch_add(1) == 0 && SDL_getenv("ZT_X11_DEBUG") != nullptr)
      std::fprintf(stderr, "zt toolkit: ignored X error %d (request %d) for gone window 0x%lx\n",
                   error->error_code, error->request_code, error->resourceid);
    return 0;
  }
  return g_previous != nullptr ? g_previous(display, error) : 0;
}

bool XWindowOf(SDL_Window* window, ::Window* xwindow) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *xwindow = info.info.x11.window;
  return true;
}
#endif

}  // namespace

bool IsHarmlessX11Error(unsigned char errorCode, unsigned char requestCode,
                        unsigned long resource) {
  // Giving the keyboard to a window that was unmapped meanwhile.
  if (errorCode == kBadMatch && requestCode == kSetInputFocus) return true;
  if (errorCode != kBadWindow) return false;
  // A window that no longer exists: ours after we let it go, or a foreign
  // one. A BadWindow about a window we still hold is a real fault.
  std::lock_guard<std::mutex> guard(Lock());
  return Held().count(resource) == 0;
}

void NoteX11WindowForTest(unsigned long resource, bool held) { SetHeld(resource, held); }

unsigned long DroppedX11Errors() { return g_dropped.load(); }

void WatchX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Window xwindow = 0;
  if (!XWindowOf(window, &xwindow)) return;
  SetHeld(xwindow, true);
  if (!g_installed) {
    g_installed = true;
    g_previous = XSetErrorHandler(&OnXError);
  }
#else
  (void)window;
#endif
}

void ReleaseX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Window xwindow = 0;
  if (!XWindowOf(window, &xwindow)) return;
  SetHeld(xwindow, false);
#else
  (void)window;
#endif
}

}  // namespace zt
