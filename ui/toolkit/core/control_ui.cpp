#include "ui/toolkit/core/control_ui.h"

#include <algorithm>
#include <climits>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

CControlUI::CControlUI() { m_cxyMax = SIZE{INT_MAX / 4, INT_MAX / 4}; }

CControlUI::~CControlUI() {
  if (m_pManager != nullptr) m_pManager->ReapObjects(this);
}

CControlUI::NamedTexts& CControlUI::Named() {
  if (m_pNamed == nullptr) m_pNamed = std::make_unique<NamedTexts>();
  return *m_pNamed;
}

std::string CControlUI::GetName() const { return m_pNamed != nullptr ? m_pNamed->name : ""; }
void CControlUI::SetName(std::string_view name) {
  if (name.empty() && m_pNamed == nullptr) return;
  Named().name = std::string(name);
}
std::string_view CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(std::string_view name) {
  if (name == "Control") return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

CPaintManagerUI* CControlUI::GetManager() const { return m_pManager; }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (m_pManager != nullptr && m_pManager != manager) m_pManager->ReapObjects(this);
  m_pManager = manager;
  m_pParent = parent;
  if (init && manager != nullptr && !m_bInited) {
    m_bInited = true;
    Init();
  }
}

CControlUI* CControlUI::GetParent() const { return m_pParent; }

std::string CControlUI::GetText() const { return m_sText; }

void CControlUI::SetText(std::string_view text) {
  if (m_sText == text) return;
  m_sText = std::string(text);
  Invalidate();
}

DWORD CControlUI::GetBkColor() const { return m_dwBackColor; }
void CControlUI::SetBkColor(DWORD color) {
  if (m_dwBackColor == color) return;
  m_dwBackColor = color;
  Invalidate();
}
DWORD CControlUI::GetBorderColor() const { return m_dwBorderColor; }
void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  Invalidate();
}
int CControlUI::GetBorderSize() const { return m_nBorderSize; }
void CControlUI::SetBorderSize(int size) {
  m_nBorderSize = size;
  Invalidate();
}
std::string CControlUI::GetBkImage() const { return m_sBkImage; }
void CControlUI::SetBkImage(std::string_view image) {
  if (m_sBkImage == image) return;
  m_sBkImage = std::string(image);
  Invalidate();
}

bool CControlUI::DrawImage(CRenderContext& ctx, std::string_view image, std::string_view modify) {
  return CRenderEngine::DrawImageString(ctx, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

const RECT& CControlUI::GetPos() const { return m_rcItem; }

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = m_rcItem;
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (needInvalidate && m_pManager != nullptr && !(old == rc)) {
    m_pManager->Invalidate(old);
    m_pManager->Invalidate(rc);
  }
}

int CControlUI::GetWidth() const { return m_rcItem.Width(); }
int CControlUI::GetHeight() const { return m_rcItem.Height(); }
int CControlUI::GetX() const { return m_rcItem.left; }
int CControlUI::GetY() const { return m_rcItem.top; }
RECT CControlUI::GetPadding() const { return m_rcPadding; }
void CControlUI::SetPadding(RECT padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const { return m_cXY; }
void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}
int CControlUI::GetFixedWidth() const { return m_cxyFixed.cx; }
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return m_cxyFixed.cy; }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMinWidth() const { return m_cxyMin.cx; }
void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const { return m_cxyMax.cx; }
void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return m_cxyMin.cy; }
void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return m_cxyMax.cy; }
void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

std::string CControlUI::GetToolTip() const { return m_pNamed != nullptr ? m_pNamed->toolTip : ""; }
void CControlUI::SetToolTip(std::string_view text) {
  if (text.empty() && m_pNamed == nullptr) return;
  Named().toolTip = std::string(text);
}

bool CControlUI::IsVisible() const { return m_bVisible && m_bInternVisible; }

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible) m_bFocused = false;
  if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this)
    m_pManager->SetFocus(nullptr);
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this)
    m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return m_bEnabled; }
void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  Invalidate();
}
bool CControlUI::IsMouseEnabled() const { return m_bMouseEnabled; }
void CControlUI::SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }
bool CControlUI::IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool enabled) { m_bKeyboardEnabled = enabled; }
bool CControlUI::IsFocused() const { return m_bFocused; }
void CControlUI::SetFocus() {
  if (m_pManager != nullptr) m_pManager->SetFocus(this);
}
bool CControlUI::IsFloat() const { return m_bFloat; }
void CControlUI::SetFloat(bool isFloat) {
  if (m_bFloat == isFloat) return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}
bool CControlUI::IsContextMenuUsed() const { return m_bMenuUsed; }
void CControlUI::SetContextMenuUsed(bool used) { m_bMenuUsed = used; }

std::string CControlUI::GetUserData() const { return m_sUserData; }
void CControlUI::SetUserData(std::string_view data) { m_sUserData = std::string(data); }
UINT_PTR CControlUI::GetTag() const { return m_pTag; }
void CControlUI::SetTag(UINT_PTR tag) { m_pTag = tag; }

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) &&
      (!m_bMouseEnabled || !m_rcItem.Contains(*static_cast<POINT*>(data))))
    return nullptr;
  if ((flags & UIFIND_UPDATETEST) && !m_bUpdateNeeded) return nullptr;
  return proc(this, data);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || m_pManager == nullptr) return;
  RECT rc = m_rcItem;
  // Only the part inside every ancestor is on screen.
  for (CControlUI* p = m_pParent; p != nullptr; p = p->GetParent()) {
    if (!IntersectRect(&rc, rc, p->GetPos())) return;
  }
  m_pManager->Invalidate(rc);
}

bool CControlUI::IsUpdateNeeded() const { return m_bUpdateNeeded; }

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  // Not placed since it was made or last asked: the layout already due
  // places it, and it has nothing on screen to repaint. Building a tree of
  // new controls asks this once per child added.
  if (m_bUpdateNeeded && m_rcItem.IsEmpty()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager != nullptr) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent != nullptr) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager != nullptr) m_pManager->NeedUpdate();
}

void CControlUI::Init() { DoInit(); }

void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event) {
  // The control may remove itself meanwhile; its delayed destruction then
  // waits until no event is running.
  const CPaintManagerUI::ControlCodeScope scope;
  DoEvent(event);
}

bool CControlUI::PassOnMouseWhileDisabled(TEventUI& event) {
  if (IsMouseEnabled() || !IsMouseEvent(event.Type)) return false;
  if (m_pParent != nullptr) m_pParent->DoEvent(event);
  return true;
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, "timer", event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed()) {
        if (m_pManager) m_pManager->SendNotify(this, "menu", event.wParam, event.lParam);
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_WINDOWSIZE:
    case UIEVENT_CAPTURELOST:
      return;
    default:
      break;
  }
  if (m_pParent != nullptr) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "pos") {
    RECT rc = ParseRect(value);
    m_cXY = SIZE{rc.left, rc.top};
    m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    NeedParentUpdate();
  } else if (name == "padding") {
    SetPadding(ParseRect(value));
  } else if (name == "bkcolor" || name == "bkcolor1") {
    SetBkColor(ParseColor(value));
  } else if (name == "bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (name == "bordersize") {
    SetBorderSize(ParseInt(value));
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "width") {
    SetFixedWidth(ParseInt(value));
  } else if (name == "height") {
    SetFixedHeight(ParseInt(value));
  } else if (name == "minwidth") {
    SetMinWidth(ParseInt(value));
  } else if (name == "minheight") {
    SetMinHeight(ParseInt(value));
  } else if (name == "maxwidth") {
    SetMaxWidth(ParseInt(value));
  } else if (name == "maxheight") {
    SetMaxHeight(ParseInt(value));
  } else if (name == "name") {
    SetName(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata") {
    SetUserData(value);
  } else if (name == "enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == "mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (name == "keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (name == "visible") {
    SetVisible(ParseBool(value));
  } else if (name == "float") {
    SetFloat(ParseBool(value));
  } else if (name == "menu") {
    SetContextMenuUsed(ParseBool(value));
  }
}

CControlUI* CControlUI::ApplyAttributeList(std::string_view list) {
  ForEachAttributeInList(list,
                         [this](std::string_view n, std::string_view v) { SetAttribute(n, v); });
  return this;
}

void CControlUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintBorder(ctx);
}

void CControlUI::PaintBkColor(CRenderContext& ctx) {
  if (m_dwBackColor != 0) {
    RECT rc;
    if (IntersectRect(&rc, m_rcItem, m_rcPaint)) CRenderEngine::DrawColor(ctx, rc, m_dwBackColor);
  }
}

void CControlUI::PaintBkImage(CRenderContext& ctx) {
  // A missing image is remembered by the image cache, so retrying is cheap.
  if (!m_sBkImage.empty()) DrawImage(ctx, m_sBkImage);
}

void CControlUI::PaintStatusImage(CRenderContext&) {}
void CControlUI::PaintText(CRenderContext&) {}

void CControlUI::PaintBorder(CRenderContext& ctx) {
  if (m_nBorderSize > 0 && m_dwBorderColor != 0)
    CRenderEngine::DrawRect(ctx, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

}  // namespace zt
