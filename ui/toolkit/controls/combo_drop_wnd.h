// CComboDropWnd: the pop-up window of an open CComboUI. While it lives it
// borrows the combo's rows into its own scrolling body (rows keep the combo
// as owner, so a chosen row selects through the combo) and gives them back
// before it goes. It closes when a row is clicked, on Escape or Return, and
// when it loses the focus; it deletes itself after its last message.
#pragma once

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt {

class CComboUI;
class CComboBodyUI;

class CComboDropWnd : public CWindowWnd, public INotifyUI {
 public:
  // Creates and shows the window under `owner`.
  static CComboDropWnd* Open(CComboUI* owner);

  const char* GetWindowClassName() const override;  // "ComboWnd"
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;

  CPaintManagerUI& GetPaintManager() { return m_pm; }
  // Gives the rows back and forgets the combo (the combo is going away).
  void Detach();
  void EnsureVisible(int index);
  void Scroll(bool up);

 private:
  explicit CComboDropWnd(CComboUI* owner);

  CComboUI* m_owner;
  CComboBodyUI* m_body = nullptr;
  CPaintManagerUI m_pm;
  bool m_closing = false;
};

}  // namespace zt
