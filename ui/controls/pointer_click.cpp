/*
 * Posts the press and then the release to the paint window, with the manager's mouse position
 * packed into each message as two 16-bit halves.
 */
#include "ui/controls/pointer_click.h"

#include "ui/toolkit/paint_manager_ui.h"
#include "ui/toolkit/window_api.h"

namespace zt {

void SynthesizeClickAtPointer(CPaintManagerUI* manager) {
  if (manager == nullptr) return;
  HWND hWnd = manager->GetPaintWindow();
  if (hWnd == nullptr) return;
  const POINT pt = manager->GetMousePos();
  const LPARAM where = MAKELPARAM(pt.x, pt.y);
  PostMessageTo(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageTo(hWnd, WM_LBUTTONUP, 0, where);
}

}  // namespace zt
