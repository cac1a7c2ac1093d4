// The visible part of a window as rectangles: the rounded-rectangle region
// of a layout's "roundcorner" (the corner ellipse) and, for a layout with a
// transparent background ("bktrans"), the pixels whose alpha is at least
// half. The backend hands the rectangles to the window system as the
// window's shape (the X shape extension), so that what lies outside shows
// the windows and desktop beneath instead of black, and takes no clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

// `corner`: the corner ellipse's width and height (0, 0 for square
// corners). `argb`: the window's premultiplied ARGB32 pixels (`stride`
// bytes a row), or null to ignore alpha. Rows with the same runs are
// merged, so a rounded window gives a handful of rectangles. A window that
// is whole gives one rectangle; one with nothing visible gives none.
std::vector<RECT> VisibleWindowRects(int width, int height, SIZE corner,
                                     const std::uint8_t* argb = nullptr, int stride = 0);

// How many pixels at each end of row y fall outside the corner ellipses
// (those whose centre lies outside).
int CornerCut(int y, int width, int height, SIZE corner);

}  // namespace zt
