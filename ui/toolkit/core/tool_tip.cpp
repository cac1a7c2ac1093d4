/*
 * Waits while the pointer stays on a control with a tip, then opens a small window with the text.
 * PointerAt picks the control and starts the timer, OnTimer turns the pending control into an open
 * window through Show, and Hide undoes either stage. m_pending stays set while the tip is open;
 * m_shownFor lets further moves over the same control leave the tip alone. The window object
 * deletes itself in OnFinalMessage, so CToolTip keeps only its handle.
 */
#include "ui/toolkit/core/tool_tip.h"

#include <algorithm>

#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt {

namespace {

constexpr DWORD kTipBk = 0xFFFFFFE1;
constexpr DWORD kTipBorder = 0xFF767676;
constexpr DWORD kTipText = 0xFF000000;
// The label's padding and the window size worked out in Show both use these, so the text fits the
// window it was measured for.
constexpr int kPadX = 6;
constexpr int kPadY = 3;
// Below and right of the pointer, clear of the cursor's image.
constexpr int kOffsetX = 12;
constexpr int kOffsetY = 20;
constexpr int kMaxWidth = 420;

// The tip's window: a label over the whole client area.
class CToolTipWnd : public CWindowWnd {
 public:
  CToolTipWnd(CPaintManagerUI& owner, std::string text) : m_text(std::move(text)) {
    m_pm.UseParentResource(&owner);
  }
  const char* GetWindowClassName() const override { return "ToolTipWnd"; }
  CPaintManagerUI& PaintManager() { return m_pm; }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      m_pm.Init(GetHWND());
      auto* label = new CLabelUI;
      label->SetText(m_text);
      label->SetBkColor(kTipBk);
      label->SetBorderColor(kTipBorder);
      label->SetBorderSize(1);
      label->SetTextColor(kTipText);
      label->SetTextPadding(RECT{kPadX, kPadY, kPadX, kPadY});
      label->SetAttribute("wordbreak", "true");
      m_pm.AttachDialog(label);
      return 0;
    }
    LRESULT lRes = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  void OnFinalMessage(HWND) override { delete this; }

 private:
  std::string m_text;
  CPaintManagerUI m_pm;
};

}  // namespace

CToolTip::~CToolTip() { Hide(); }

void CToolTip::PointerAt(CControlUI* control, POINT clientPt) {
  // Rows and labels inside a control share its tip.
  while (control != nullptr && control->GetToolTip().empty()) control = control->GetParent();
  if (control == m_shownFor && m_window != nullptr) return;
  // Moving within the pending control refreshes the point but does not restart the timer, so the
  // delay runs from the first arrival. A null control with nothing pending also ends here.
  if (control == m_pending) {
    m_point = clientPt;
    return;
  }
  Hide();
  if (control == nullptr) return;
  m_pending = control;
  m_point = clientPt;
  WindowSystem::Instance().SetTimer(m_owner.GetPaintWindow(), kTimerId, kDelayMs);
}

void CToolTip::OnTimer() {
  // A window timer repeats until it is killed, and the tip needs it once.
  WindowSystem::Instance().KillTimer(m_owner.GetPaintWindow(), kTimerId);
  if (m_pending != nullptr && m_window == nullptr) Show();
}

void CToolTip::Show() {
  const HWND owner = m_owner.GetPaintWindow();
  const std::string text = m_pending->GetToolTip();
  const SIZE need = CRenderEngine::MeasureText(&m_owner, text, -1, false, kMaxWidth);
  // Padding on both sides plus the label's one-pixel borders: text 100 wide and 15 high needs a
  // window of 114 by 23.
  const int width = need.cx + 2 * kPadX + 2;
  const int height = need.cy + 2 * kPadY + 2;
  POINT at{m_point.x + kOffsetX, m_point.y + kOffsetY};
  ClientToScreen(owner, &at);
  const RECT work = GetMonitorWorkArea(owner);
  // The left edge is applied last, so it wins when the tip is wider than the work area.
  at.x = std::max<int>(work.left, std::min<int>(at.x, work.right - width));
  // Flips the tip above the pointer, leaving 4 pixels between: with the pointer at y 1000, a
  // height of 23 and a work area ending at 1040, 1020 becomes 973 and the tip ends at 996.
  if (at.y + height > work.bottom) at.y = at.y - kOffsetY - height - 4;
  auto* tip = new CToolTipWnd(m_owner, text);
  // Created hidden and shown without the focus: the user's window keeps
  // its keys.
  HWND hwnd = tip->Create(owner, "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, at.x, at.y,
                          width, height);
  if (hwnd == nullptr) {
    // Without a window the object is still Show's to free.
    delete tip;
    return;
  }
  m_window = hwnd;
  m_shownFor = m_pending;
  tip->ShowWindow(true, false);
}

void CToolTip::Hide() {
  if (m_pending != nullptr && m_owner.GetPaintWindow() != nullptr) {
    WindowSystem::Instance().KillTimer(m_owner.GetPaintWindow(), kTimerId);
  }
  m_pending = nullptr;
  m_shownFor = nullptr;
  const HWND window = m_window;
  // Cleared before the window is destroyed, so a call that comes back in meanwhile finds no tip to
  // close.
  m_window = nullptr;
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
}

void CToolTip::Forget(CControlUI* control) {
  if (control != nullptr && (control == m_pending || control == m_shownFor)) Hide();
}

}  // namespace zt
