// The X shape extension for SDL windows on X11: sets which part of a window
// is shown and takes input. Kept apart from the SDL backend so that the
// Xlib headers (and their macros) stay in one file.
#pragma once

#include <vector>

#include "ui/toolkit/gfx/ui_types.h"

struct SDL_Window;

namespace zt {

// Whether the window lives on an X server with the shape extension.
bool CanShapeWindow(SDL_Window* window);
// Makes the union of `rects` (window coordinates) the window's bounding
// shape, which also bounds its input; false when the window cannot be shaped.
bool SetWindowShapeRects(SDL_Window* window, const std::vector<RECT>& rects);
// The whole window again.
void ClearWindowShape(SDL_Window* window);

}  // namespace zt
