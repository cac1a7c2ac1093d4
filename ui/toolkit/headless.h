// Running the toolkit with no display: windows exist only as image
// surfaces, time is a virtual clock that jumps to the next timer when the
// loop would otherwise wait, and input is injected at client pixel
// positions. Tests and screenshot tools use it; it must be enabled before
// the first window is created (the environment variable ZT_UI_HEADLESS=1
// does the same).
#pragma once

#include <string>

#include "ui/toolkit/ui_types.h"

namespace zt::headless {

void Enable();
bool IsEnabled();

// Runs every pending message, async notification and repaint (no timers
// fire unless due).
void PumpUntilIdle();
// Moves the virtual clock forward, firing the timers that fall due on the
// way (each followed by PumpUntilIdle).
void AdvanceTime(unsigned int ms);
unsigned long long NowMs();

// Input at client coordinates of hWnd; each call queues the messages and
// pumps them.
void MouseMove(HWND hWnd, int x, int y);
void LeftDown(HWND hWnd, int x, int y);
void LeftUp(HWND hWnd, int x, int y);
void Click(HWND hWnd, int x, int y);        // move, down, up
void DoubleClick(HWND hWnd, int x, int y);  // click, then down (double), up
void RightClick(HWND hWnd, int x, int y);   // move, down, up, context menu
// notches > 0 scrolls up (away from the user), < 0 down.
void Wheel(HWND hWnd, int x, int y, int notches);
void KeyDown(HWND hWnd, unsigned int vk);  // key down and up
void TypeText(HWND hWnd, const std::string& utf8);

// Paints what is invalid and returns a pixel of the window surface as
// straight 0xAARRGGBB.
DWORD PixelAt(HWND hWnd, int x, int y);
// Paints and writes the whole window as PNG.
bool SaveWindowPng(HWND hWnd, const std::string& path);
// Screen work area that windows are centred and maximised in.
void SetWorkArea(const RECT& rc);

}  // namespace zt::headless
