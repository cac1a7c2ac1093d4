#include "ui/menu/menu_wnd.h"

#include "ui/toolkit/core/tab_layout_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

namespace {

constexpr const char* kMenuTab = "IDR_MENU";
constexpr int kCreatePage = 6;
constexpr int kFormatPage = 7;

// Moves `rc` so that its right and bottom edges stay inside `work`; a menu
// larger than the work area starts at the work area's top or left edge.
RECT PlaceInside(RECT rc, const RECT& work) {
  const int w = rc.Width();
  const int h = rc.Height();
  if (rc.bottom > work.bottom) {
    if (h < work.Height()) {
      rc.bottom = work.bottom;
      rc.top = rc.bottom - h;
    } else {
      rc.top = work.top;
      rc.bottom = work.top + h;
    }
  }
  if (rc.right > work.right) {
    if (w < work.Width()) {
      rc.right = work.right;
      rc.left = rc.right - w;
    } else {
      rc.left = work.left;
      rc.right = work.left + w;
    }
  }
  return rc;
}

}  // namespace

const char* CMenuWnd::GetWindowClassName() const { return "MenuWnd"; }

std::string CMenuWnd::GetSkinFolder() { return CPaintManagerUI::GetInstancePath() + "Skin/"; }

std::string CMenuWnd::GetSkinFile() { return "menu.xml"; }

void CMenuWnd::Init(CControlUI* pOwner, RECT rc) {
  if (pOwner == nullptr) return;
  m_pOwner = pOwner;
  // The menu has no window yet: the nearest monitor of a null window.
  rc = PlaceInside(rc, GetMonitorWorkArea(GetHWND()));
  CPaintManagerUI* ownerManager = pOwner->GetManager();
  HWND parent = ownerManager != nullptr ? ownerManager->GetPaintWindow() : nullptr;
  if (Create(parent, "", WS_POPUP, WS_EX_TOOLWINDOW, rc) == nullptr) return;
  // Building the window re-frames it at its client origin, which for a
  // pop-up is the screen's corner: put it back where it was asked for.
  MoveWindow(GetHWND(), rc.left, rc.top, rc.Width(), rc.Height(), false);
  m_hWndTopParent = GetHWND();
  for (HWND up = GetParent(m_hWndTopParent); up != nullptr; up = GetParent(up)) {
    m_hWndTopParent = up;
  }
  ShowWindow(true, true);
  // The window the menu belongs to keeps its active look while the menu has
  // the focus.
  SendMessageTo(m_hWndTopParent, WM_NCACTIVATE, 1, 0);
}

void CMenuWnd::SelectMenuPage(int index) {
  CControlUI* control = m_PaintManager.FindControl(kMenuTab);
  if (control == nullptr || control->GetInterface("TabLayout") == nullptr) return;
  static_cast<CTabLayoutUI*>(control)->SelectItem(index);
  m_nPage = index;
}

int CMenuWnd::GetMenuPageWidth(const char* name) {
  CControlUI* control = name != nullptr ? m_PaintManager.FindControl(name) : nullptr;
  return control != nullptr ? control->GetFixedWidth() : 0;
}

int CMenuWnd::GetMenuPageHeight(const char* name) {
  CControlUI* control = name != nullptr ? m_PaintManager.FindControl(name) : nullptr;
  return control != nullptr ? control->GetFixedHeight() : 0;
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool bHandled = true;
  switch (uMsg) {
    case WM_KEYDOWN:
      return OnKeyDown(uMsg, wParam, lParam, bHandled);
    case WM_KILLFOCUS:
      return OnKillFocus(uMsg, wParam, lParam, bHandled);
    case WM_CLOSE:
      return OnClose(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEWHEEL:
      return 0;
    default:
      return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
}

void CMenuWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

LRESULT CMenuWnd::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& /*bHandled*/) {
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMenuWnd::OnKeyDown(UINT /*uMsg*/, WPARAM wParam, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = true;
  if (wParam == VK_ESCAPE) {
    Close(1);
  } else if (wParam == VK_RETURN || wParam == VK_SPACE) {
    // The two context menu pages hold one entry each. The menu goes first,
    // so the request is handled once it has closed, as after a click.
    const int mode = m_nPage == kCreatePage ? 0 : m_nPage == kFormatPage ? 1 : -1;
    if (mode < 0) return 0;
    IOperationRequestSink* sink = m_pMainWnd;
    Close(1);
    if (sink != nullptr) sink->PostOperationRequest(mode);
  }
  return 0;
}

LRESULT CMenuWnd::OnKillFocus(UINT /*uMsg*/, WPARAM wParam, LPARAM /*lParam*/, bool& bHandled) {
  bHandled = true;
  if (reinterpret_cast<HWND>(wParam) == GetHWND()) return 0;
  if (m_bInNotify) {
    ShowWindow(false, false);
    m_bInNotify = false;
  } else {
    Close(1);
  }
  return 0;
}

void CMenuWnd::Notify(TNotifyUI& msg) {
  m_bInNotify = true;
  if (msg.sType == "itemselect") {
    Close(1);
  } else if (msg.sType == "itemclick") {
    const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
    if (m_pMainWnd != nullptr) {
      if (name == "CreatePartition") {
        m_pMainWnd->PostOperationRequest(0);
      } else if (name == "FormatPartition") {
        m_pMainWnd->PostOperationRequest(1);
      }
    }
  }
  // The focus left while the notification ran: the menu only hid itself.
  if (!m_bInNotify) Close(1);
  m_bInNotify = false;
}

}  // namespace zt
