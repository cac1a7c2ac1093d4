/*
 * Drives the toolkit from code by forwarding to the one WindowSystem instance. The input helpers
 * post messages and pump until idle before they return, so a caller can check the outcome at once.
 * Reading a pixel or saving an image likewise pumps and paints first, so the surface reflects
 * earlier input.
 */
#include "ui/toolkit/core/headless.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/utf8_code_points.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt::headless {

namespace {

WindowSystem& WS() { return WindowSystem::Instance(); }

void Input(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WS().PostInput(hWnd, msg, wParam, lParam);
  WS().PumpUntilIdle();
}

// Wheel and context menu messages carry screen coordinates, while the other mouse messages here
// carry client ones.
LPARAM ScreenPoint(HWND hWnd, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(hWnd, &pt);
  return MAKELPARAM(pt.x, pt.y);
}

}  // namespace

void Enable() { WS().ForceHeadless(); }

bool IsEnabled() { return WS().IsHeadless(); }

void PumpUntilIdle() { WS().PumpUntilIdle(); }

void AdvanceTime(unsigned int ms) {
  // Pending work runs before the clock moves, so a timer it starts counts from the present moment.
  WS().PumpUntilIdle();
  // Step one millisecond at a time so that every timer fires at its own
  // moment and in due order.
  for (unsigned int i = 0; i < ms; ++i) {
    WS().AdvanceVirtualTime(1);
    WS().PumpUntilIdle();
  }
}

unsigned long long NowMs() { return WS().NowMs(); }

void MouseMove(HWND hWnd, int x, int y) { Input(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void LeftDown(HWND hWnd, int x, int y) {
  Input(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void LeftUp(HWND hWnd, int x, int y) { Input(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

void Click(HWND hWnd, int x, int y) {
  MouseMove(hWnd, x, y);
  LeftDown(hWnd, x, y);
  LeftUp(hWnd, x, y);
}

void DoubleClick(HWND hWnd, int x, int y) {
  Click(hWnd, x, y);
  // Windows sends the double-click message only to classes with CS_DBLCLKS; other windows get a
  // second plain button press.
  bool dbl = (WS().ClassStyle(hWnd) & CS_DBLCLKS) != 0;
  Input(hWnd, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  LeftUp(hWnd, x, y);
}

void RightClick(HWND hWnd, int x, int y) {
  MouseMove(hWnd, x, y);
  Input(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
  Input(hWnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  Input(hWnd, WM_CONTEXTMENU, 0, ScreenPoint(hWnd, x, y));
}

void Wheel(HWND hWnd, int x, int y, int notches) {
  MouseMove(hWnd, x, y);
  // For -2 notches, i runs 0, -1 and two messages of -120 are sent. For 0 the loop ends at once,
  // whatever the step.
  int step = notches > 0 ? 1 : -1;
  for (int i = 0; i != notches; i += step)
    Input(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, step * WHEEL_DELTA), ScreenPoint(hWnd, x, y));
}

void WheelDelta(HWND hWnd, int x, int y, int delta) {
  MouseMove(hWnd, x, y);
  // MAKEWPARAM keeps 16 bits of delta, so it must lie within -32768 to 32767.
  Input(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), ScreenPoint(hWnd, x, y));
}

void KeyDown(HWND hWnd, unsigned int vk) {
  Input(hWnd, WM_KEYDOWN, vk, 0);
  Input(hWnd, WM_KEYUP, vk, 0);
}

void TypeText(HWND hWnd, const std::string& utf8) {
  // All characters are queued before any is handled. A code point above 0xFFFF goes as one
  // WM_CHAR, not as two surrogates.
  ForEachCodePoint(utf8.c_str(), [&](unsigned int cp) { WS().PostInput(hWnd, WM_CHAR, cp, 0); });
  WS().PumpUntilIdle();
}

void FocusLeavesProgram() {
  WS().SetFocus(nullptr, true);
  WS().PumpUntilIdle();
}

DWORD PixelAt(HWND hWnd, int x, int y) {
  WS().PumpUntilIdle();
  CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hWnd);
  // A window without a paint manager reads as 0.
  if (pm == nullptr) return 0;
  pm->PaintNow();
  return pm->GetPixel(x, y);
}

bool SaveWindowPng(HWND hWnd, const std::string& path) {
  WS().PumpUntilIdle();
  CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hWnd);
  if (pm == nullptr) return false;
  pm->PaintNow();
  return pm->SaveImage(path);
}

void SetWorkArea(const RECT& rc) { WS().SetHeadlessWorkArea(rc); }

ModalHook SetModalHook(ModalHook hook) { return WS().SetModalHook(std::move(hook)); }

HWND ModalWindow() { return WS().ModalWindow(); }

}  // namespace zt::headless
