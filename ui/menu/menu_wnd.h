// CMenuWnd: the borderless pop-up menu built from "menu.xml". The layout's
// tab "IDR_MENU" holds one page per menu (the context menu of a disk-list
// row, the drop-down pages of menu-bar options); the window shows one page
// at a time. The menu closes when an entry is picked, on Escape and when the
// focus moves to another window. Picking "CreatePartition" or
// "FormatPartition" asks the main window (m_pMainWnd) for that operation; the
// request is posted, so it is handled after the menu has gone.
//
// Lifetime: the opener creates the menu on the heap and calls Init, which
// creates the window; from then on the menu deletes itself after its
// window's last message. A menu whose Init created no window (a null owner)
// stays the opener's to delete.
#pragma once

#include <string>

#include "ui/menu/operation_request_sink.h"
#include "ui/window_impl_base.h"

namespace zt {

class CMenuWnd : public WindowImplBase {
 public:
  CMenuWnd() = default;
  ~CMenuWnd() override = default;

  const char* GetWindowClassName() const override;  // "MenuWnd"
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // Escape closes the menu; Return and Space pick the entry of a context
  // menu page (a menu opened from the keyboard is used from it); every key
  // is taken.
  LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // The focus went to another window: close, or hide while a notification
  // is being handled (the notification closes the menu when it ends).
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;  // "menu.xml"
  void Notify(TNotifyUI& msg) override;

  using WindowImplBase::Init;
  // Opens the menu for `pOwner` at `rc` (screen coordinates), moved inside
  // the work area, owned by the owner's window; nothing for a null owner.
  virtual void Init(CControlUI* pOwner, RECT rc);

  // Shows page `index` of "IDR_MENU".
  void SelectMenuPage(int index);
  // Fixed width and height of the layout's control `name`; 0 without one.
  int GetMenuPageWidth(const char* name);
  int GetMenuPageHeight(const char* name);

  // The window that receives the entries' operation requests; null (the
  // default) makes every entry only close the menu.
  IOperationRequestSink* m_pMainWnd = nullptr;

  CControlUI* GetOwner() const { return m_pOwner; }
  HWND GetTopParent() const { return m_hWndTopParent; }

 private:
  CControlUI* m_pOwner = nullptr;
  bool m_bInNotify = false;
  HWND m_hWndTopParent = nullptr;
  int m_nPage = -1;  // the page shown
};

}  // namespace zt
