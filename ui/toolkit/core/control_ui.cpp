/*
 * Keeps the state of one control and turns changes to it into repaint or layout requests. Setters
 * for text, colours and images call Invalidate, while those for size and placement call
 * NeedParentUpdate, which marks the parent and tells the manager; the layout answers through
 * SetPos, which stores the new rectangle and clears the mark. DoPaint clips to m_paintRect before
 * it runs the layer hooks, which rely on that value. Events enter at Event and climb the m_parent
 * chain through DoEvent until a control returns without passing them on. m_manager and m_parent
 * may both be null, so a control can be filled in before it joins a window.
 */
#include "ui/toolkit/core/control_ui.h"

#include <algorithm>
#include <climits>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

// The large maximum stands for "no limit". It is a quarter of INT_MAX (536870911), so a layout can
// add margins or a few such values together without overflowing an int: four of them make
// 2147483644.
CControlUI::CControlUI() { m_maxSize = SIZE{INT_MAX / 4, INT_MAX / 4}; }

CControlUI::~CControlUI() {
  // By now the derived parts are destroyed, so a virtual call made on this control during
  // ReapObjects reaches CControlUI's own version.
  if (m_manager != nullptr) m_manager->ReapObjects(this);
}

// Allocates on first use, so only the setters go through here; the getters test m_named themselves
// and a read never allocates.
CControlUI::NamedTexts& CControlUI::Named() {
  if (m_named == nullptr) m_named = std::make_unique<NamedTexts>();
  return *m_named;
}

std::string CControlUI::GetName() const { return m_named != nullptr ? m_named->name : ""; }
void CControlUI::SetName(std::string_view name) {
  // Clearing a name that was never set must not allocate the block. Once the block exists, an
  // empty name is stored like any other.
  if (name.empty() && m_named == nullptr) return;
  Named().name = std::string(name);
}
std::string_view CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(std::string_view name) {
  if (name == "Control") return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

// The base has no action of its own and only reports whether one would be allowed.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

CPaintManagerUI* CControlUI::GetManager() const { return m_manager; }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The old manager is told while m_manager still points to it. Setting the same manager again
  // skips this and just changes the parent.
  if (m_manager != nullptr && m_manager != manager) m_manager->ReapObjects(this);
  m_manager = manager;
  m_parent = parent;
  // The flag is set before Init runs, so a SetManager call from inside Init cannot start it a
  // second time. With init false or a null manager the flag stays clear, and a later call can
  // still run Init.
  if (init && manager != nullptr && !m_inited) {
    m_inited = true;
    Init();
  }
}

CControlUI* CControlUI::GetParent() const { return m_parent; }

std::string CControlUI::GetText() const { return m_text; }

void CControlUI::SetText(std::string_view text) {
  // Asks for a repaint but no layout, since the size the base reports in EstimateSize does not
  // depend on the text.
  if (m_text == text) return;
  m_text = std::string(text);
  Invalidate();
}

DWORD CControlUI::GetBkColor() const { return m_backColor; }
void CControlUI::SetBkColor(DWORD color) {
  if (m_backColor == color) return;
  m_backColor = color;
  Invalidate();
}
DWORD CControlUI::GetBorderColor() const { return m_borderColor; }
void CControlUI::SetBorderColor(DWORD color) {
  m_borderColor = color;
  Invalidate();
}
int CControlUI::GetBorderSize() const { return m_borderSize; }
void CControlUI::SetBorderSize(int size) {
  m_borderSize = size;
  Invalidate();
}
std::string CControlUI::GetBkImage() const { return m_bkImage; }
void CControlUI::SetBkImage(std::string_view image) {
  if (m_bkImage == image) return;
  m_bkImage = std::string(image);
  Invalidate();
}

bool CControlUI::DrawImage(CRenderContext& ctx, std::string_view image, std::string_view modify) {
  return CRenderEngine::DrawImageString(ctx, m_manager, m_itemRect, m_paintRect, image, modify);
}

const RECT& CControlUI::GetPos() const { return m_itemRect; }

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // An inverted rectangle collapses to zero size at its left or top edge: left 50 and right 30
  // become 50 and 50, so GetWidth is never negative.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = m_itemRect;
  m_itemRect = rc;
  // Cleared even when the rectangle is unchanged, because being placed is what answers the request
  // made by NeedUpdate.
  m_updateNeeded = false;
  if (needInvalidate && m_manager != nullptr && !(old == rc)) {
    // Both places need repainting: the old one to show what lies behind, the new one to show the
    // control.
    m_manager->Invalidate(old);
    m_manager->Invalidate(rc);
  }
}

int CControlUI::GetWidth() const { return m_itemRect.Width(); }
int CControlUI::GetHeight() const { return m_itemRect.Height(); }
int CControlUI::GetX() const { return m_itemRect.left; }
int CControlUI::GetY() const { return m_itemRect.top; }
RECT CControlUI::GetPadding() const { return m_padding; }
void CControlUI::SetPadding(RECT padding) {
  m_padding = padding;
  NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const { return m_fixedXY; }
void CControlUI::SetFixedXY(SIZE xy) {
  m_fixedXY = xy;
  NeedParentUpdate();
}
int CControlUI::GetFixedWidth() const { return m_fixedSize.cx; }
// A negative value is ignored and the previous one kept; 0 is accepted and means "stretch". The
// other size setters below reject negatives in the same way.
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_fixedSize.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return m_fixedSize.cy; }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_fixedSize.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMinWidth() const { return m_minSize.cx; }
void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_minSize.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const { return m_maxSize.cx; }
void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_maxSize.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return m_minSize.cy; }
void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_minSize.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return m_maxSize.cy; }
void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_maxSize.cy = cy;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) { return m_fixedSize; }

std::string CControlUI::GetToolTip() const { return m_named != nullptr ? m_named->toolTip : ""; }
void CControlUI::SetToolTip(std::string_view text) {
  if (text.empty() && m_named == nullptr) return;
  Named().toolTip = std::string(text);
}

bool CControlUI::IsVisible() const { return m_visible && m_internVisible; }

void CControlUI::SetVisible(bool visible) {
  if (m_visible == visible) return;
  // IsVisible combines the control's own flag with the one set by its parent. Showing a control
  // inside a hidden parent therefore changes m_visible but not the result, and no layout is
  // requested.
  bool wasVisible = IsVisible();
  m_visible = visible;
  if (m_focused && !visible) m_focused = false;
  if (!visible && m_manager != nullptr && m_manager->GetFocus() == this)
    m_manager->SetFocus(nullptr);
  // The request goes by way of the parent, because a control that has just been hidden would
  // return early from its own NeedUpdate and Invalidate.
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

// Unlike SetVisible, this requests no layout; it only updates the flag and gives up the focus.
void CControlUI::SetInternVisible(bool visible) {
  m_internVisible = visible;
  if (!visible && m_manager != nullptr && m_manager->GetFocus() == this)
    m_manager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return m_enabled; }
void CControlUI::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  Invalidate();
}
bool CControlUI::IsMouseEnabled() const { return m_mouseEnabled; }
void CControlUI::SetMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
bool CControlUI::IsKeyboardEnabled() const { return m_keyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool enabled) { m_keyboardEnabled = enabled; }
bool CControlUI::IsFocused() const { return m_focused; }
void CControlUI::SetFocus() {
  // m_focused is not touched here; it changes when UIEVENT_SETFOCUS or UIEVENT_KILLFOCUS reaches
  // DoEvent.
  if (m_manager != nullptr) m_manager->SetFocus(this);
}
bool CControlUI::IsFloat() const { return m_float; }
void CControlUI::SetFloat(bool isFloat) {
  if (m_float == isFloat) return;
  m_float = isFloat;
  NeedParentUpdate();
}
bool CControlUI::IsContextMenuUsed() const { return m_menuUsed; }
void CControlUI::SetContextMenuUsed(bool used) { m_menuUsed = used; }

std::string CControlUI::GetUserData() const { return m_userData; }
void CControlUI::SetUserData(std::string_view data) { m_userData = std::string(data); }
UINT_PTR CControlUI::GetTag() const { return m_tag; }
void CControlUI::SetTag(UINT_PTR tag) { m_tag = tag; }

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  // With UIFIND_HITTEST, data must point to a POINT, since it is read here before proc sees it. A
  // control with its mouse off is not found this way.
  if ((flags & UIFIND_HITTEST) &&
      (!m_mouseEnabled || !m_itemRect.Contains(*static_cast<POINT*>(data))))
    return nullptr;
  if ((flags & UIFIND_UPDATETEST) && !m_updateNeeded) return nullptr;
  return proc(this, data);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || m_manager == nullptr) return;
  RECT rc = m_itemRect;
  // Only the part inside every ancestor is on screen.
  for (CControlUI* p = m_parent; p != nullptr; p = p->GetParent()) {
    // A control spanning 10 to 200 in a parent spanning 0 to 100 is cut to 10 to 100. An empty
    // result at any level ends the walk with nothing to repaint.
    if (!IntersectRect(&rc, rc, p->GetPos())) return;
  }
  m_manager->Invalidate(rc);
}

bool CControlUI::IsUpdateNeeded() const { return m_updateNeeded; }

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  // Not placed since it was made or last asked: the layout already due
  // places it, and it has nothing on screen to repaint. Building a tree of
  // new controls asks this once per child added.
  if (m_updateNeeded && m_itemRect.IsEmpty()) return;
  // This mark is what FindControl tests under UIFIND_UPDATETEST.
  m_updateNeeded = true;
  Invalidate();
  if (m_manager != nullptr) m_manager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_parent != nullptr) {
    m_parent->NeedUpdate();
    m_parent->Invalidate();
  } else {
    NeedUpdate();
  }
  // Repeated here because NeedUpdate returns before telling the manager when its control is hidden
  // or not yet placed.
  if (m_manager != nullptr) m_manager->NeedUpdate();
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
  // The test is on the mouse flag, not on IsEnabled. The result is true even without a parent, so
  // the caller stops in either case.
  if (IsMouseEnabled() || !IsMouseEvent(event.Type)) return false;
  if (m_parent != nullptr) m_parent->DoEvent(event);
  return true;
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      return;
    case UIEVENT_SETFOCUS:
      m_focused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_focused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_manager) m_manager->SendNotify(this, "timer", event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      // A control that does not use a menu lets the event climb, so the nearest ancestor that does
      // use one sends "menu" with itself as the sender.
      if (IsContextMenuUsed()) {
        if (m_manager) m_manager->SendNotify(this, "menu", event.wParam, event.lParam);
        return;
      }
      break;
    // These concern this control alone. Passed on, a leave event would make the parent act as if
    // the mouse had left it too.
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_WINDOWSIZE:
    case UIEVENT_CAPTURELOST:
      return;
    default:
      break;
  }
  if (m_parent != nullptr) m_parent->DoEvent(event);
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "pos") {
    // Two corners become an offset and a size: left 10, top 20, right 110, bottom 50 give offset
    // 10, 20 and size 100 by 30. The fields are set directly so that one layout request covers all
    // four values.
    RECT rc = ParseRect(value);
    m_fixedXY = SIZE{rc.left, rc.top};
    m_fixedSize = SIZE{rc.right - rc.left, rc.bottom - rc.top};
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
  // SetAttribute is virtual, so a list applied through a base pointer also reaches the attributes
  // a derived class adds.
  ForEachAttributeInList(list,
                         [this](std::string_view n, std::string_view v) { SetAttribute(n, v); });
  return this;
}

void CControlUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  // Stores the clipped area for the hooks below and stops when nothing of the control lies in it.
  // Each layer covers the ones before it, so the border stays on top.
  if (!IntersectRect(&m_paintRect, rcPaint, m_itemRect)) return;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintBorder(ctx);
}

void CControlUI::PaintBkColor(CRenderContext& ctx) {
  // Zero means "no colour", so nothing is filled.
  if (m_backColor != 0) {
    RECT rc;
    if (IntersectRect(&rc, m_itemRect, m_paintRect)) CRenderEngine::DrawColor(ctx, rc, m_backColor);
  }
}

void CControlUI::PaintBkImage(CRenderContext& ctx) {
  // A missing image is remembered by the image cache, so retrying is cheap.
  if (!m_bkImage.empty()) DrawImage(ctx, m_bkImage);
}

void CControlUI::PaintStatusImage(CRenderContext&) {}
void CControlUI::PaintText(CRenderContext&) {}

void CControlUI::PaintBorder(CRenderContext& ctx) {
  // Uses the whole m_itemRect; with the clipped rectangle, the edges of a partial repaint would be
  // drawn as borders.
  if (m_borderSize > 0 && m_borderColor != 0)
    CRenderEngine::DrawRect(ctx, m_itemRect, m_borderSize, m_borderColor);
}

}  // namespace zt
