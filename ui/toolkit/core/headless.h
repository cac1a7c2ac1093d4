// Running the toolkit with no display: windows exist only as image
// surfaces, time is a virtual clock that jumps to the next timer when the
// loop would otherwise wait, and input is injected at client pixel
// positions. Tests and screenshot tools use it; it must be enabled before
// the first window is created (the environment variable ZT_UI_HEADLESS=1
// does the same).
//
// Modal windows. ShowModal (and everything built on it, such as a message
// box's Show) runs a nested loop until its window is destroyed. A test
// drives that loop through a modal hook, which is called with the modal
// window's handle
//   - kStarted: once, when the loop starts (window shown, focused and laid
//     out, its owner disabled), and
//   - kIdle: each time the loop has nothing left to do and would wait.
// The hook injects input with the functions below (each one pumps the
// messages it causes, inside the running modal loop) or closes the window;
// ShowModal then returns the value given to Close:
//
//   headless::ScopedModalHook hook([&](HWND box, headless::ModalPhase phase) {
//     if (phase == headless::ModalPhase::kStarted) headless::KeyDown(box, VK_ESCAPE);
//   });
//   UINT result = CMessageBox::Show(...);  // the box's answer to Escape
//
// A hook call whose input was handled (something was dispatched during the
// call) is followed by another kIdle call before the loop waits, so a hook
// may act one step per call. Nested modal windows reach the same hook with
// their own handle. When a headless modal loop is idle, the hook did
// nothing and no timer is left,
// nothing can ever close the window: the loop ends (with the result so far,
// 0 unless Close was called) and says so on stderr. A modal loop never
// leaves a quit message behind except the one that was posted while it ran
// (that one ends the loop and is passed on to the enclosing loop).
#pragma once

#include <string>
#include <utility>

#include "ui/toolkit/gfx/ui_types.h"
#include "ui/toolkit/window/window_system.h"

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
// notches > 0 scrolls up (away from the user), < 0 down: one wheel message
// per notch.
void Wheel(HWND hWnd, int x, int y, int notches);
// One wheel message with `delta` (WHEEL_DELTA = 120 per notch), as a fast
// or a fine wheel sends it.
void WheelDelta(HWND hWnd, int x, int y, int delta);
void KeyDown(HWND hWnd, unsigned int vk);  // key down and up
void TypeText(HWND hWnd, const std::string& utf8);
// The keyboard focus leaves the program (the user clicked another
// program's window): the focus window gets WM_KILLFOCUS with wParam 0.
void FocusLeavesProgram();

// Paints what is invalid and returns a pixel of the window surface as
// straight 0xAARRGGBB.
DWORD PixelAt(HWND hWnd, int x, int y);
// Paints and writes the whole window as PNG.
bool SaveWindowPng(HWND hWnd, const std::string& path);
// Screen work area that windows are centred and maximised in.
void SetWorkArea(const RECT& rc);

// --- Modal loops (see the top of this file) --------------------------------
using ModalPhase = WindowSystem::ModalPhase;
using ModalHook = WindowSystem::ModalHook;
// Installs the modal hook (empty: none) and returns the previous one.
ModalHook SetModalHook(ModalHook hook);
// The innermost window running a modal loop; null when none runs.
HWND ModalWindow();

// Installs a modal hook for its own lifetime, then puts the previous back.
class ScopedModalHook {
 public:
  explicit ScopedModalHook(ModalHook hook) : m_previous(SetModalHook(std::move(hook))) {}
  ~ScopedModalHook() { SetModalHook(std::move(m_previous)); }
  ScopedModalHook(const ScopedModalHook&) = delete;
  ScopedModalHook& operator=(const ScopedModalHook&) = delete;

 private:
  ModalHook m_previous;
};

}  // namespace zt::headless
