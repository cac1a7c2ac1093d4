#include "ui/main_frame/main_frame_wnd.h"

#include "app/operation_messages.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/list_text_node_ui.h"
#include "ui/controls/operation_list_ui.h"
#include "ui/controls/program_controls.h"
#include "ui/main_frame/disk_row_data.h"
#include "ui/main_frame/web_page.h"
#include "ui/menu/menu_wnd.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

namespace {

constexpr UINT kIconResourceId = 102;
constexpr int kContextMenuWidth = 150;
constexpr int kContextMenuHeight = 40;
constexpr int kCreateMenuPage = 6;
constexpr int kFormatMenuPage = 7;
// The reload button's request, posted so that the reload runs once the
// click is over: outside every control's event the old rows can be freed
// before the new ones are made.
constexpr UINT kReloadRequest = WM_APP + 1;

}  // namespace

CMainFrameWnd::CMainFrameWnd() = default;

CMainFrameWnd::~CMainFrameWnd() {
  StopLiveList();
  if (m_bOwnsItself) PostQuitMessage(0);
}

const char* CMainFrameWnd::GetWindowClassName() const { return "ZelvaranFormatter"; }

std::string CMainFrameWnd::GetSkinFolder() { return CPaintManagerUI::GetInstancePath() + "Skin/"; }

std::string CMainFrameWnd::GetSkinFile() { return "skin.xml"; }

void CMainFrameWnd::Init() {
  SetIcon(kIconResourceId);
  m_pOperationList = static_cast<COperationListUI*>(m_PaintManager.FindControl("operationlist"));
  m_pDiskList = static_cast<CDiskListUI*>(m_PaintManager.FindControl("disklist"));
  m_pReloadButton = m_PaintManager.FindControl("reloadbtn");
  // Looked up once: a long disk list makes every search of the tree dear.
  m_pDiskBar = static_cast<CListUI*>(m_PaintManager.FindControl("diskinfo"));
  m_pRightsNote = m_PaintManager.FindControl("rightsnote");
  m_pNote = m_PaintManager.FindControl("note");
}

LRESULT CMainFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == UM_OPERATION_REQUEST) {
    OnOperationRequest(static_cast<int32_t>(wParam));
    return 0;
  }
  if (uMsg == UM_REFILL_OPERATIONS) {
    FillOperationList();
    return 0;
  }
  if (uMsg == kReloadRequest) {
    ReloadDisks();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == kLiveListTimer) {
    OnLiveListTimer();
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMainFrameWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT CMainFrameWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // Unlike the base, no command is swallowed: SC_CLOSE closes the window.
  // Closing destroys the window and this object with it, so nothing of the
  // object may be touched once its window is gone.
  const HWND hWnd = GetHWND();
  const bool wasZoomed = IsZoomed(hWnd);
  bHandled = true;
  CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  if (!IsWindow(hWnd)) return 0;
  const bool zoomed = IsZoomed(hWnd);
  if (wasZoomed != zoomed) {
    CControlUI* maxButton = m_PaintManager.FindControl("maxbtn");
    CControlUI* restoreButton = m_PaintManager.FindControl("restorebtn");
    if (maxButton != nullptr) maxButton->SetVisible(!zoomed);
    if (restoreButton != nullptr) restoreButton->SetVisible(zoomed);
  }
  return 0;
}

LRESULT CMainFrameWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(GetHWND(), &pt);
  static const char* const kNoDrag[] = {"ButtonUI", "OptionUI", "MenuOptionUI"};
  return HitTestClientPoint(pt, kNoDrag, 3);
}

LRESULT CMainFrameWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape does nothing here: the main window closes only on purpose.
  return wParam == VK_ESCAPE ? 1 : 0;
}

LRESULT CMainFrameWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (uMsg == WM_KEYDOWN && OnWindowKey(wParam)) {
    bHandled = true;
    return 0;
  }
  return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

bool CMainFrameWnd::OnWindowKey(WPARAM key) {
  if (m_pDiskList == nullptr) return false;
  CControlUI* focus = m_PaintManager.GetFocus();
  const bool inDiskList =
      focus != nullptr && (focus == m_pDiskList || m_pDiskList->GetItemIndex(focus) != -1);
  const bool inLists = inDiskList || focus == nullptr || focus == m_pOperationList ||
                       (m_pOperationList != nullptr && m_pOperationList->GetItemIndex(focus) != -1);
  if (key == VK_F5) {
    PostMessageA(kReloadRequest, 0, 0);
    return true;
  }
  if (key == VK_APPS || (key == VK_F10 && IsKeyDown(VK_SHIFT))) {
    // The menu opens at the selected row, as a right click there would.
    CControlUI* row = m_pDiskList->GetItemAt(m_pDiskList->GetCurSel());
    if (row == nullptr) return true;
    const RECT pos = row->GetPos();
    ShowRowMenu(m_pDiskList, POINT{pos.left + 40, pos.bottom - 4});
    return true;
  }
  if (key == VK_RETURN && inLists) {
    // A partition or a gap opens its operation; Return on a disk row goes
    // on to the list, which folds or unfolds the disk.
    const std::string data = SelectedUserData();
    if (data == kRowAllocated) {
      PostOperationRequest(kOperationFormat);
      return true;
    }
    if (data == kRowUnallocated) {
      PostOperationRequest(kOperationCreate);
      return true;
    }
    return false;
  }
  if ((key == VK_UP || key == VK_DOWN) && focus == nullptr) {
    // Nothing has the focus yet: the arrows start in the disk list.
    const int selected = m_pDiskList->GetCurSel();
    if (selected >= 0) {
      m_pDiskList->GetItemAt(selected)->SetFocus();
      return false;
    }
    m_pDiskList->SelectItem(0, true);
    return true;
  }
  return false;
}

void CMainFrameWnd::OnFinalMessage(HWND hWnd) {
  StopLiveList();
  WindowImplBase::OnFinalMessage(hWnd);
  m_pOperationList = nullptr;
  m_pDiskList = nullptr;
  m_pReloadButton = nullptr;
  m_pDiskBar = nullptr;
  m_pRightsNote = nullptr;
  m_pNote = nullptr;
  if (m_bOwnsItself) delete this;
}

CControlUI* CMainFrameWnd::CreateControl(const char* pstrClass) {
  // "OperationList", "DiskList", "MenuOption", "HorizontalLayoutOption",
  // "SliderEx"; any other tag is the toolkit's.
  return CreateProgramControl(pstrClass);
}

void CMainFrameWnd::PostOperationRequest(int mode) {
  PostMessageA(UM_OPERATION_REQUEST, static_cast<WPARAM>(mode), 0);
}

std::string CMainFrameWnd::SelectedUserData() const {
  if (m_pDiskList == nullptr) return {};
  CControlUI* row = m_pDiskList->GetItemAt(m_pDiskList->GetCurSel());
  return row != nullptr ? row->GetUserData() : std::string();
}

void CMainFrameWnd::Notify(TNotifyUI& msg) {
  const std::string& type = msg.sType;
  if (type == "windowinit") {
    FillDiskList();
    FillOperationList();
  } else if (type == "click") {
    OnClick(msg.pSender);
  } else if (type == "timer") {
    // The lists' smooth scrolling runs on its own.
  } else if (type == "showmenu") {
    OnMenuBarDropDown(msg.pSender);
  } else if (type == "itemclick") {
    OnItemClick(msg.pSender);
  } else if (type == "itemactivate") {
    OnItemActivate(msg.pSender);
  } else if (type == "itemselect") {
    // The operations follow the selection however it moved: a click, the
    // arrow keys or a disk bar block.
    if (msg.pSender == m_pDiskList) PostMessageA(UM_REFILL_OPERATIONS, 0, 0);
  } else if (type == "menu") {
    OnContextMenu(msg);
  }
}

void CMainFrameWnd::OnClick(CControlUI* sender) {
  if (sender == nullptr || WindowImplBase::OnClick(sender)) return;
  const std::string name = sender->GetName();
  if (name == "reloadbtn") {
    PostMessageA(kReloadRequest, 0, 0);
  } else if (name == "linkerbtn" || name == "updatebtn") {
    // Running as root for nobody, the window opens no browser; the user
    // gets the address to open it themselves.
    const std::string address = name == "linkerbtn" ? HomePageAddress() : ProductPageAddress();
    if (StartWebPage(address) == PageOpening::kNoUser) ShowError("", WebPageByHandText(address));
  }
}

void CMainFrameWnd::OnItemClick(CControlUI* sender) {
  if (sender == nullptr || m_pDiskList == nullptr || m_pOperationList == nullptr) return;
  if (m_pDiskList->GetItemIndex(sender) != -1) {
    PostMessageA(UM_REFILL_OPERATIONS, 0, 0);
  } else if (m_pOperationList->GetItemIndex(sender) != -1 &&
             sender->GetClass() == "ListLabelElementUI") {
    if (m_pOperationList->GetItemIndex(sender) == 0) {
      m_pOperationList->SetSelectedItemBkColor(0);
      m_pOperationList->SetSelectedItemImage("");
    } else {
      m_pOperationList->SetSelectedItemBkColor(m_pOperationList->savedSelectedBkColor);
      m_pOperationList->SetSelectedItemImage(m_pOperationList->savedSelectedImage);
    }
    auto* node = reinterpret_cast<CListExUI::Node*>(sender->GetTag());
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(GetHWND(), &pt);
    const int x = pt.x - sender->GetX();
    const auto span = m_pOperationList->GetExpanderSpan(node);
    if (node != nullptr) {
      if (node->level != 0 || (span.first <= x && x < span.second)) {
        m_pOperationList->SetNodeExpanded(node, !node->expanded);
      }
    }
  }
  // The request follows the row selected now, so a selection moved with the
  // keyboard still gets the matching operation.
  if (m_pOperationList->GetItemIndex(sender) == 1 && m_pDiskList->GetCurSel() >= 0) {
    const std::string data = SelectedUserData();
    if (data == "unallocated") {
      PostOperationRequest(kOperationCreate);
    } else if (data == "allocated") {
      PostOperationRequest(kOperationFormat);
    }
  }
}

void CMainFrameWnd::OnItemActivate(CControlUI* sender) {
  if (sender == nullptr) return;
  const std::string_view cls = sender->GetClass();
  if (cls == "ListLabelElementUI" && m_pOperationList != nullptr) {
    auto* node = reinterpret_cast<CListExUI::Node*>(sender->GetTag());
    if (node != nullptr) m_pOperationList->SetNodeExpanded(node, !node->expanded);
  } else if (cls == "ListTextElementUI" && m_pDiskList != nullptr) {
    auto* row = static_cast<ClistTextNodeUI*>(sender);
    CListExUI::Node* node = row->GetNode();
    if (node != nullptr) m_pDiskList->SetNodeExpanded(node, !node->expanded);
  }
}

void CMainFrameWnd::OnContextMenu(TNotifyUI& msg) {
  if (msg.pSender == nullptr || m_pDiskList == nullptr) return;
  POINT pt = msg.ptMouse;
  CControlUI* selected = m_pDiskList->GetItemAt(m_pDiskList->GetCurSel());
  const bool fromList = msg.pSender->GetName() == "disklist" && selected != nullptr &&
                        m_PaintManager.FindControl(pt) == selected;
  const bool fromBlock = msg.pSender->GetClass() == "HorizontalLayoutOptionUI";
  if (!fromList && !fromBlock) return;
  ShowRowMenu(msg.pSender, pt);
}

void CMainFrameWnd::ShowRowMenu(CControlUI* owner, POINT pt) {
  CControlUI* selected = m_pDiskList->GetItemAt(m_pDiskList->GetCurSel());
  if (selected == nullptr) return;
  const std::string data = selected->GetUserData();
  if (data != "unallocated" && data != "allocated") return;
  ClientToScreen(GetHWND(), &pt);
  auto* menu = new CMenuWnd;
  menu->GetPaintManager().UseParentResource(&m_PaintManager);
  menu->m_pMainWnd = this;
  menu->Init(owner, RECT{pt.x, pt.y, pt.x + kContextMenuWidth, pt.y + kContextMenuHeight});
  if (!IsWindow(menu->GetHWND())) {
    delete menu;  // no window was made: the menu is still ours
    return;
  }
  menu->SelectMenuPage(data == "allocated" ? kFormatMenuPage : kCreateMenuPage);
  // The final move uses the click point itself, as the menu was asked for.
  MoveWindow(menu->GetHWND(), pt.x, pt.y, kContextMenuWidth, kContextMenuHeight, true);
}

void CMainFrameWnd::OnMenuBarDropDown(CControlUI* sender) {
  if (sender == nullptr) return;
  POINT pt{sender->GetX(), sender->GetY() + 25};
  ClientToScreen(GetHWND(), &pt);
  auto* menu = new CMenuWnd;
  menu->GetPaintManager().UseParentResource(&m_PaintManager);
  menu->Init(sender, RECT{pt.x, pt.y, pt.x, pt.y});
  if (!IsWindow(menu->GetHWND())) {
    delete menu;
    return;
  }
  const std::string name = sender->GetName();
  const int height = menu->GetMenuPageHeight(name.c_str());
  const int width = menu->GetMenuPageWidth(name.c_str());
  static const char* const kPages[] = {"id_general", "id_view",     "id_partitions",
                                       "id_wizard",  "id_advanced", "id_help"};
  for (int i = 0; i < 6; ++i) {
    if (name == kPages[i]) menu->SelectMenuPage(i);
  }
  MoveWindow(menu->GetHWND(), pt.x, pt.y, width, height, true);
}

}  // namespace zt
