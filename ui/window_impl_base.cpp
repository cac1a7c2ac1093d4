/*
 * Runs a skinned window from its messages: HandleMessage offers each one to a handler, then to
 * HandleCustomMessage, the paint manager and the toolkit's default processing, stopping at the
 * first that takes it. OnCreate has to come first, as it binds the paint manager to the window,
 * loads the skin package if none is registered, and builds the controls. OnFinalMessage undoes
 * those ties. The package buffer is shared by all windows, while the paint manager belongs to one.
 */
#include "ui/window_impl_base.h"

#include <strings.h>
#include <cstring>

#include "ui/resource_table.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

unsigned char* g_pSkinZipBuffer = nullptr;

namespace {

// The resource module the toolkit names; a null handle (or the program's own
// instance handle) is the program file itself.
const ResourceModule* SkinResourceModule() {
  return ResourceModule::FromHandle(CPaintManagerUI::GetResourceDll());
}

// Copies the skin package out of the program file and registers it. False
// when the resource is missing, cannot be loaded or is empty.
bool LoadSkinPackage() {
  const ResourceModule* module = SkinResourceModule();
  HRSRC resource = FindResourceA(module, kSkinResourceId, kSkinResourceType);
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return false;
  const std::size_t size = SizeofResource(module, resource);
  const void* bytes = LockResource(loaded);
  if (size == 0 || bytes == nullptr) {
    FreeResource(loaded);
    return false;
  }
  // A window created after a failed load would try again; the buffer of an
  // earlier success is never replaced while the toolkit may still read it.
  g_pSkinZipBuffer = new unsigned char[size];
  // The copy has to be made before FreeResource, because bytes points into the loaded resource.
  std::memcpy(g_pSkinZipBuffer, bytes, size);
  FreeResource(loaded);
  CPaintManagerUI::SetResourceZip(g_pSkinZipBuffer, size);
  return true;
}

}  // namespace

const char* WindowImplBase::GetSuperClassName() const { return CWindowWnd::GetSuperClassName(); }

UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

// The filter and notifier are removed before the controls are released, so this window is no
// longer registered while they go. An override that deletes the object must call this version
// first, since it works on m_PaintManager.
void WindowImplBase::OnFinalMessage(HWND /*hWnd*/) {
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.ReapObjects(m_PaintManager.GetRoot());
}

void WindowImplBase::Init() {}

// Clearing bHandled lets WM_CLOSE go on to the default processing, which destroys the window. An
// override that leaves it true keeps the window open.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// Answers 1 to a deactivation, which allows it, without the default drawing of a title bar. While
// minimised the message goes on and this return value is dropped.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  if (IsIconic(GetHWND())) bHandled = false;
  return wParam == 0 ? 1 : 0;
}

// Taking the message and answering 0 leaves the whole window as client area, with no system frame.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

// Tests the resize borders first, corners ahead of plain edges, then the caption. With an 800x600
// client area and a size box of 4 on each side, 2, 2 is HTTOPLEFT, 2, 300 is HTLEFT and 798, 300
// is HTRIGHT. A maximised window has no resize borders.
LRESULT WindowImplBase::HitTestClientPoint(POINT pt, const char* const* noDragClasses,
                                           int classCount) {
  RECT rcClient;
  GetClientRect(GetHWND(), &rcClient);

  if (!IsZoomed(GetHWND())) {
    const RECT box = m_PaintManager.GetSizeBox();
    const bool left = pt.x < rcClient.left + box.left;
    const bool right = pt.x > rcClient.right - box.right;
    if (pt.y < rcClient.top + box.top) {
      if (left) return HTTOPLEFT;
      if (right) return HTTOPRIGHT;
      return HTTOP;
    }
    if (pt.y > rcClient.bottom - box.bottom) {
      if (left) return HTBOTTOMLEFT;
      if (right) return HTBOTTOMRIGHT;
      return HTBOTTOM;
    }
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }

  // Left and right of the caption are insets from the window's edges, but top and bottom are plain
  // y values. {10, 0, 90, 30} in a window 800 wide covers x 10 to 709 and y 0 to 29.
  const RECT cap = m_PaintManager.GetCaptionRect();
  if (pt.x >= rcClient.left + cap.left && pt.x < rcClient.right - cap.right && pt.y >= cap.top &&
      pt.y < cap.bottom) {
    CControlUI* control = m_PaintManager.FindControl(pt);
    if (control != nullptr) {
      const std::string cls(control->GetClass());
      bool drags = true;
      for (int i = 0; i < classCount; ++i) {
        // Controls of the listed classes stay client area, because a point reported as caption
        // would start a window drag instead of a click. Case is ignored.
        if (strcasecmp(cls.c_str(), noDragClasses[i]) == 0) drags = false;
      }
      if (drags) return HTCAPTION;
    }
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  // The macros keep the sign, which matters on a monitor left of or above the primary one, where
  // screen coordinates are negative.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(GetHWND(), &pt);
  static const char* const kNoDrag[] = {"ButtonUI", "OptionUI"};
  // The count must match the array above; a name added there is ignored until it is raised.
  return HitTestClientPoint(pt, kNoDrag, 2);
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (info != nullptr) {
    RECT work = GetMonitorWorkArea(GetHWND());
    // Turns the work area into a plain size: {0, 40, 1920, 1080} becomes {0, 0, 1920, 1040}, so
    // right and bottom can serve as width and height.
    work.Offset(-work.left, -work.top);
    info->ptMaxPosition = POINT{work.left, work.top};
    info->ptMaxSize = POINT{work.right, work.bottom};
  }
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// A minimised window, or a layout with no round corner, keeps its present shape. The message
// always goes on, so the paint manager can see the new size too.
LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled) {
  const SIZE corner = m_PaintManager.GetRoundCorner();
  if (!IsIconic(GetHWND()) && (corner.cx != 0 || corner.cy != 0)) {
    RECT rc;
    GetWindowRect(GetHWND(), &rc);
    rc.Offset(-rc.left, -rc.top);
    rc.right++;
    rc.bottom++;
    SetWindowRoundRegion(GetHWND(), rc, corner.cx, corner.cy);
  }
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (wParam == SC_CLOSE) {
    bHandled = true;
    return 0;
  }
  // bHandled is still true here, so neither HandleCustomMessage nor the paint manager sees a
  // system command.
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The order matters: the paint manager needs the window handle before the builder uses it, and the
// controls must be attached before Init(), where a derived window can look them up.
LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  HWND hWnd = GetHWND();
  DWORD style = GetWindowStyle(hWnd);
  style &= ~WS_CAPTION;
  SetWindowStyle(hWnd, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

  RECT rcClient;
  GetClientRect(hWnd, &rcClient);
  SetWindowPos(hWnd, nullptr, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
               SWP_FRAMECHANGED);

  m_PaintManager.Init(hWnd);
  m_PaintManager.AddPreMessageFilter(this);

  CPaintManagerUI::SetResourcePath(GetSkinFolder());
  const std::string file = GetSkinFile();

  // A failed load answers 0, not -1, so Create keeps the window, but it has no controls and Init()
  // is not called.
  if (CPaintManagerUI::GetResourceZip().empty() && !LoadSkinPackage()) return 0;

  CDialogBuilder builder;
  // Passing this as callback lets the builder ask CreateControl for classes that the window
  // supplies.
  CControlUI* root = builder.Create(file, {}, this, &m_PaintManager, nullptr);
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);

  Init();
  return 0;
}

// Like the other handlers that only clear bHandled, this one is a hook for derived windows. Its
// return value is then dropped, as HandleMessage uses it only while bHandled is true.
LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// Also receives messages whose own handler cleared bHandled. Unlike in those handlers, bHandled is
// false on entry, so an override must set it to true to take a message.
LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

DWORD WindowImplBase::GetStyle() { return GetWindowStyle(GetHWND()) & ~WS_CAPTION; }

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_RETURN) return 0;
  if (wParam == VK_ESCAPE) {
    // Close only posts WM_CLOSE, so the window still exists when this returns.
    Close(1);
    return 1;
  }
  return 0;
}

// OnCreate registers this as the paint manager's message filter. Keys other than Return and Escape
// give 0.
LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    return ResponseDefaultKeyEvent(wParam);
  }
  return 0;
}

CControlUI* WindowImplBase::CreateControl(const char*) { return nullptr; }

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // True by default, so a handler that does nothing with the flag ends the routing with its own
  // result.
  bool bHandled = true;
  switch (uMsg) {
    case WM_CREATE:
      lRes = OnCreate(uMsg, wParam, lParam, bHandled);
      break;
    case WM_CLOSE:
      lRes = OnClose(uMsg, wParam, lParam, bHandled);
      break;
    case WM_DESTROY:
      lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCACTIVATE:
      lRes = OnNcActivate(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCCALCSIZE:
      lRes = OnNcCalcSize(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCPAINT:
      lRes = OnNcPaint(uMsg, wParam, lParam, bHandled);
      break;
    case WM_NCHITTEST:
      lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled);
      break;
    case WM_GETMINMAXINFO:
      lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled);
      break;
    case WM_MOUSEWHEEL:
      lRes = OnMouseWheel(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SIZE:
      lRes = OnSize(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SYSCOMMAND:
      lRes = OnSysCommand(uMsg, wParam, lParam, bHandled);
      break;
    case WM_KEYDOWN:
      lRes = OnKeyDown(uMsg, wParam, lParam, bHandled);
      break;
    case WM_KILLFOCUS:
      lRes = OnKillFocus(uMsg, wParam, lParam, bHandled);
      break;
    case WM_SETFOCUS:
      lRes = OnSetFocus(uMsg, wParam, lParam, bHandled);
      break;
    case WM_LBUTTONUP:
      lRes = OnLButtonUp(uMsg, wParam, lParam, bHandled);
      break;
    case WM_LBUTTONDOWN:
      lRes = OnLButtonDown(uMsg, wParam, lParam, bHandled);
      break;
    case WM_MOUSEMOVE:
      lRes = OnMouseMove(uMsg, wParam, lParam, bHandled);
      break;
    default:
      bHandled = false;
      break;
  }
  if (bHandled) return lRes;

  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;

  // When the paint manager takes the message, its answer comes back through lRes.
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The sender must not be null, since its name is read at once. False tells the caller to try its
// own buttons.
bool WindowImplBase::OnClick(CControlUI* sender) {
  const std::string name = sender->GetName();
  if (name == "closebtn") {
    // SC_CLOSE would not work here, because OnSysCommand swallows it.
    Close(1);
  } else if (name == "minbtn") {
    // Sent, not posted: OnSysCommand has run by the time the call returns.
    SendMessageA(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == "maxbtn") {
    SendMessageA(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == "restorebtn") {
    SendMessageA(WM_SYSCOMMAND, SC_RESTORE, 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace zt
