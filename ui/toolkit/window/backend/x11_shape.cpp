/*
 * Applies, replaces and removes the bounding shape of an SDL window through the X shape extension.
 * Each public function first goes through X11Of, which gets the Xlib display and window and checks
 * for the extension. Without X11 support in SDL they compile to stubs that report failure or do
 * nothing.
 */
#include "ui/toolkit/window/backend/x11_shape.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/shape.h>
#endif

namespace zt {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* window, Display** display, ::Window* xwindow) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version, so it must be filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  // The query requires both outputs; their values are not used here.
  int event = 0, error = 0;
  return XShapeQueryExtension(*display, &event, &error) != 0;
}
#endif

}  // namespace

bool CanShapeWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  return X11Of(window, &display, &xwindow);
#else
  (void)window;
  return false;
#endif
}

bool SetWindowShapeRects(SDL_Window* window, const std::vector<RECT>& rects) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, &display, &xwindow)) return false;
  std::vector<XRectangle> xr;
  xr.reserve(rects.size());
  for (const RECT& r : rects) {
    xr.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                            static_cast<unsigned short>(r.Width()),
                            static_cast<unsigned short>(r.Height())});
  }
  // Unsorted makes no promise about order, so the rectangles may overlap. An empty list leaves
  // nothing of the window shown.
  XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, xr.data(),
                          static_cast<int>(xr.size()), ShapeSet, Unsorted);
  // Xlib buffers requests; the flush sends this one without waiting for later traffic.
  XFlush(display);
  return true;
#else
  (void)window;
  (void)rects;
  return false;
#endif
}

void ClearWindowShape(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, &display, &xwindow)) return;
  // A mask of None with ShapeSet removes the shape.
  XShapeCombineMask(display, xwindow, ShapeBounding, 0, 0, None, ShapeSet);
  XFlush(display);
#else
  (void)window;
#endif
}

}  // namespace zt
