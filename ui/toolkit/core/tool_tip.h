// Tooltips: the text a control carries in its "tooltip" attribute, shown in
// a small pop-up window near the pointer once the pointer has rested on the
// control for a moment. A window's paint manager owns one CToolTip and
// tells it where the pointer is; the tip goes when the pointer leaves the
// control or the window, on any press or key, and with the window.
//
// The pop-up is a window of class "ToolTipWnd" owned by the control's
// window, never given the keyboard focus; its root is a label with the
// text, so the control dump shows what the user reads.
#pragma once

#include <string>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class CControlUI;
class CPaintManagerUI;

class CToolTip {
 public:
  // How long the pointer rests before the tip shows.
  static constexpr UINT kDelayMs = 500;
  // The window timer the tip uses (one per window; far from the ids the
  // paint manager hands out to controls).
  static constexpr UINT_PTR kTimerId = 0x7FFF7001;

  explicit CToolTip(CPaintManagerUI& owner) : m_owner(owner) {}
  ~CToolTip();
  CToolTip(const CToolTip&) = delete;
  CToolTip& operator=(const CToolTip&) = delete;

  // The pointer is over `control` (null: over nothing) at `clientPt`.
  void PointerAt(CControlUI* control, POINT clientPt);
  // The timer went off: show the pending tip.
  void OnTimer();
  // Hides the tip and forgets the pending one.
  void Hide();
  // A control is going away: the tip must not keep pointing at it.
  void Forget(CControlUI* control);
  // The open tip's window, or null.
  HWND Window() const { return m_window; }
  // Whether a tip is shown or waiting to be.
  bool Active() const { return m_pending != nullptr || m_window != nullptr; }

 private:
  void Show();

  CPaintManagerUI& m_owner;
  CControlUI* m_pending = nullptr;  // the control the pointer rests on
  CControlUI* m_shownFor = nullptr;
  POINT m_point{0, 0};
  HWND m_window = nullptr;
};

}  // namespace zt
