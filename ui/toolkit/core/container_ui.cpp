/*
 * Keeps an ordered list of child controls and passes position, visibility, manager, searches and
 * painting on to them. SetPos places the children, then ProcessScrollBar derives the scroll range
 * from the space they need and asks for another layout if the scroll position or the bar's
 * visibility had to change. Scrolling goes the same way: the line and page methods end in
 * SetScrollPos, which stores the position and requests the layout that moves the children. The
 * order of m_items is also the stacking order, so painting runs forwards and hit testing
 * backwards.
 */
#include "ui/toolkit/core/container_ui.h"

#include <algorithm>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/core/scroll_bar_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children go first, while this container is still whole.
  std::vector<CControlUI*> items;
  // The list is emptied before the deletes, so code run by a child's destructor cannot meet
  // dangling entries in it. Auto destroy is not consulted here: whatever is still an item is
  // deleted.
  items.swap(m_items);
  for (CControlUI* c : items) delete c;
  delete m_verticalScrollBar;
}

std::string_view CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(std::string_view name) {
  // The casts matter because the result passes through void*: a base class may sit at another
  // address within the object, so the caller must cast back to exactly the type the name stands
  // for.
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "Container") return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The index counts in the list after the control has been taken out: moving A to 2 in A B C D
// gives B C A D. The count itself is refused as an index, unlike in AddAt.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int old = GetItemIndex(control);
  if (old < 0 || index < 0 || index >= static_cast<int>(m_items.size())) return false;
  m_items.erase(m_items.begin() + old);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

bool CContainerUI::Add(CControlUI* control) {
  return AddAt(control, static_cast<int>(m_items.size()));
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // An index equal to the count appends. When false is returned, the control has not been taken
  // over and still belongs to the caller.
  if (control == nullptr || index < 0 || index > static_cast<int>(m_items.size())) return false;
  // Only a child of this container can already be one of its items.
  if (control->GetParent() == this &&
      std::find(m_items.begin(), m_items.end(), control) != m_items.end())
    return false;
  m_items.insert(m_items.begin() + index, control);
  // A child added to a live tree is initialised at once; one added while a
  // layout is being built waits for the tree to be attached.
  control->SetManager(m_manager, this, m_inited);
  // SetVisible reaches only the children present when it runs, so a child added to a hidden
  // container has to be told here.
  if (!IsVisible()) control->SetInternVisible(false);
  NeedUpdate();
  return true;
}

// A control that is not an item gives index -1, which RemoveAt refuses.
bool CContainerUI::Remove(CControlUI* control) { return RemoveAt(GetItemIndex(control)); }

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr) return false;
  m_items.erase(m_items.begin() + index);
  // With auto destroy off, the control is only taken out of the list and the caller becomes
  // responsible for it. Delayed destruction needs the manager's queue; without a manager the
  // control is deleted at once.
  if (m_autoDestroy) {
    if (m_delayedDestroy && m_manager != nullptr)
      m_manager->AddDelayedCleanup(control);
    else
      delete control;
  }
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  // The items are detached first, so the container is already empty while they are destroyed one
  // by one.
  items.swap(m_items);
  for (CControlUI* c : items) {
    if (!m_autoDestroy) continue;
    if (m_delayedDestroy && m_manager != nullptr)
      m_manager->AddDelayedCleanup(c);
    else
      delete c;
  }
  m_scrollPos = SIZE{};
  NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const { return m_autoDestroy; }
void CContainerUI::SetAutoDestroy(bool autoDestroy) { m_autoDestroy = autoDestroy; }
bool CContainerUI::IsDelayedDestroy() const { return m_delayedDestroy; }
void CContainerUI::SetDelayedDestroy(bool delayed) { m_delayedDestroy = delayed; }

RECT CContainerUI::GetInset() const { return m_inset; }
void CContainerUI::SetInset(RECT inset) {
  m_inset = inset;
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return m_childPadding; }
void CContainerUI::SetChildPadding(int padding) {
  m_childPadding = padding;
  NeedUpdate();
}
bool CContainerUI::IsMouseChildEnabled() const { return m_mouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool enabled) { m_mouseChildEnabled = enabled; }

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  m_verticalScroll = vertical;
  m_horizontalScroll = horizontal;
  // Only the vertical direction gets a bar control; the horizontal flag just permits a scroll
  // range. The bar starts hidden until ProcessScrollBar finds content that overflows, and without
  // a manager its styling waits for SetManager.
  if (vertical && m_verticalScrollBar == nullptr) {
    m_verticalScrollBar = new CScrollBarUI(this);
    m_verticalScrollBarShown = false;
    m_scrollBarStyled = false;
    if (m_manager != nullptr) {
      m_verticalScrollBar->SetManager(m_manager, this, true);
      StyleScrollBar();
    }
  } else if (!vertical && m_verticalScrollBar != nullptr) {
    delete m_verticalScrollBar;
    m_verticalScrollBar = nullptr;
    m_verticalScrollBarShown = false;
  }
  NeedUpdate();
}

void CContainerUI::StyleScrollBar() {
  if (m_verticalScrollBar == nullptr || m_manager == nullptr) return;
  m_scrollBarStyled = true;
  const std::string defaults = m_manager->GetDefaultAttributeList("VScrollBar");
  // Defaults are applied first so that this container's own style can override them.
  if (!defaults.empty()) m_verticalScrollBar->ApplyAttributeList(defaults);
  if (!m_verticalScrollBarStyle.empty())
    m_verticalScrollBar->ApplyAttributeList(m_verticalScrollBarStyle);
  // Whether it shows is the layout's business, whatever the style says.
  m_verticalScrollBar->SetVisible(m_verticalScrollBarShown);
}

SIZE CContainerUI::GetScrollPos() const { return m_scrollPos; }
SIZE CContainerUI::GetScrollRange() const { return m_scrollRange; }

void CContainerUI::SetScrollPos(SIZE pos) {
  // The limits come from the last layout. With a range of 300, a line of 40 from 280 asks for 320
  // and gets 300; at the end already, the position is unchanged and no layout is requested.
  pos.cx = std::clamp(pos.cx, 0, std::max(0, m_scrollRange.cx));
  pos.cy = std::clamp(pos.cy, 0, std::max(0, m_scrollRange.cy));
  if (pos == m_scrollPos) return;
  m_scrollPos = pos;
  NeedUpdate();
}

void CContainerUI::LineUp() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy - m_scrollLine}); }
void CContainerUI::LineDown() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy + m_scrollLine}); }
void CContainerUI::PageUp() {
  // The step is at least 1, so paging still moves when the inner area has no height.
  SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy - std::max(1, GetInnerRect().Height())});
}
void CContainerUI::PageDown() {
  SetScrollPos(SIZE{m_scrollPos.cx, m_scrollPos.cy + std::max(1, GetInnerRect().Height())});
}
void CContainerUI::HomeUp() { SetScrollPos(SIZE{m_scrollPos.cx, 0}); }
void CContainerUI::EndDown() { SetScrollPos(SIZE{m_scrollPos.cx, m_scrollRange.cy}); }

// Insets come off first, then the width of a visible bar: an item from 0 to 200 with insets of 5
// and a bar of 16 leaves 5 to 179. If nothing remains, the rectangle collapses to zero size
// instead of turning inside out, so callers can rely on a width and height that are not negative.
RECT CContainerUI::GetInnerRect() const {
  RECT rc{m_itemRect.left + m_inset.left, m_itemRect.top + m_inset.top,
          m_itemRect.right - m_inset.right, m_itemRect.bottom - m_inset.bottom};
  if (m_verticalScrollBar != nullptr && m_verticalScrollBarShown)
    rc.right -= m_verticalScrollBar->GetFixedWidth();
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

void CContainerUI::ProcessScrollBar(RECT inner, int cxRequired, int cyRequired) {
  // The range is the overflow: content 500 high in an inner height of 200 can scroll by 300. A
  // direction that is not enabled gets 0, which also pulls its scroll position back to 0 below.
  m_scrollRange.cy = m_verticalScroll ? std::max(0, cyRequired - inner.Height()) : 0;
  m_scrollRange.cx = m_horizontalScroll ? std::max(0, cxRequired - inner.Width()) : 0;
  SIZE clamped{std::clamp(m_scrollPos.cx, 0, m_scrollRange.cx),
               std::clamp(m_scrollPos.cy, 0, m_scrollRange.cy)};
  if (!(clamped == m_scrollPos)) {
    m_scrollPos = clamped;
    // Lay out again at the clamped position.
    m_updateNeeded = true;
    if (m_manager) m_manager->NeedUpdate();
  }
  if (m_verticalScrollBar == nullptr) return;
  const bool needed = m_scrollRange.cy > 0;
  if (needed != m_verticalScrollBarShown) {
    // The inner area changes with the scrollbar: lay out again. Content
    // whose height does not grow with the width settles in this one round.
    m_verticalScrollBarShown = needed;
    m_verticalScrollBar->SetVisible(needed);
    m_updateNeeded = true;
    if (m_manager) m_manager->NeedUpdate();
    if (!needed) return;
  }
  if (!needed) return;
  const int width = m_verticalScrollBar->GetFixedWidth();
  m_verticalScrollBar->SetScrollRange(m_scrollRange.cy);
  m_verticalScrollBar->SetScrollPos(m_scrollPos.cy);
  // GetInnerRect has already given up the width of a bar that was showing, so the bar stands
  // directly after the inner area and before the right inset. In the round that first shows it,
  // inner was measured without it, and the layout requested above settles its place.
  m_verticalScrollBar->SetPos(RECT{inner.right, inner.top, inner.right + width, inner.bottom},
                              false);
}

void CContainerUI::SetVisible(bool visible) {
  if (m_visible == visible) return;
  CControlUI::SetVisible(visible);
  // The children get what IsVisible reports after the base call, not the argument, so anything
  // else that keeps this container hidden keeps them hidden too.
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
  if (m_verticalScrollBar != nullptr) m_verticalScrollBar->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
  if (m_verticalScrollBar != nullptr) m_verticalScrollBar->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool enabled) { CControlUI::SetMouseEnabled(enabled); }

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* c : m_items) c->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
  if (m_verticalScrollBar != nullptr) {
    m_verticalScrollBar->SetManager(manager, this, init);
    // This styles a bar that was created before there was a manager. The flag keeps a later attach
    // from applying the style again over attributes set since; with a null manager StyleScrollBar
    // leaves it unset, so the next attach tries again.
    if (!m_scrollBarStyled) StyleScrollBar();
  }
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  // A container that fails one of these tests rules out its whole subtree. With UIFIND_HITTEST,
  // data must point to a POINT.
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && !m_itemRect.Contains(*static_cast<POINT*>(data))) return nullptr;
  // With mouse children off, the container itself is the only candidate for a hit.
  if ((flags & UIFIND_HITTEST) && !m_mouseChildEnabled) {
    return CControlUI::FindControl(proc, data, flags);
  }
  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* me = CControlUI::FindControl(proc, data, flags)) return me;
  }
  if (flags & UIFIND_HITTEST) {
    // Children are hit only inside the inner area, where they are drawn
    // (float children anywhere in the container); the scrollbar lies
    // beside it.
    POINT pt = *static_cast<POINT*>(data);
    if (m_verticalScrollBar != nullptr && m_verticalScrollBarShown &&
        m_verticalScrollBar->GetPos().Contains(pt)) {
      if (CControlUI* bar = m_verticalScrollBar->FindControl(proc, data, flags)) return bar;
    }
    RECT inner = GetInnerRect();
    // The last child is painted on top, so it is asked first.
    for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i) {
      CControlUI* c = m_items[static_cast<size_t>(i)];
      if (!c->IsFloat() && !inner.Contains(pt)) continue;
      if (CControlUI* found = c->FindControl(proc, data, flags)) return found;
    }
  } else if (flags & UIFIND_TOP_FIRST) {
    for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i)
      if (CControlUI* found = m_items[static_cast<size_t>(i)]->FindControl(proc, data, flags))
        return found;
  } else {
    for (CControlUI* c : m_items)
      if (CControlUI* found = c->FindControl(proc, data, flags)) return found;
  }
  // Without UIFIND_ME_FIRST the container comes after its children, so a match deeper in the tree
  // wins. With the flag it has already been asked above.
  if (!(flags & UIFIND_ME_FIRST)) return CControlUI::FindControl(proc, data, flags);
  return nullptr;
}

// The name travels through the data pointer because the lambda captures nothing; it points to a
// parameter of this call, which outlives the search. UIFIND_HITTEST must not be among the flags,
// as it would read the same pointer as a POINT.
CControlUI* CContainerUI::FindSubControl(std::string_view name) {
  return FindControl(
      [](CControlUI* c, void* d) -> CControlUI* {
        return c->GetName() == *static_cast<std::string_view*>(d) ? c : nullptr;
      },
      &name, UIFIND_ALL);
}

void CContainerUI::SetFloatPos(int index) {
  CControlUI* c = GetItemAt(index);
  if (c == nullptr) return;
  SIZE xy = c->GetFixedXY();
  int cx = c->GetFixedWidth(), cy = c->GetFixedHeight();
  // Offsets count from the item rectangle, so insets and scrolling do not move a float. In a
  // container at (100, 50), a float at (10, 20) sized 30 by 40 gets 110, 70, 140, 110.
  RECT rc{m_itemRect.left + xy.cx, m_itemRect.top + xy.cy, m_itemRect.left + xy.cx + cx,
          m_itemRect.top + xy.cy + cy};
  // A float control without a size fills the rest of its container.
  if (cx == 0) rc.right = m_itemRect.right;
  if (cy == 0) rc.bottom = m_itemRect.bottom;
  c->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect();
  int cyNeeded = 0, cxNeeded = 0;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    CControlUI* c = m_items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT pad = c->GetPadding();
    // Each child gets the same inner area less its padding, so children lie over one another and
    // the space needed is the largest child, not the sum: heights 50 and 80 need 80. A positive
    // estimate replaces the stretched length, within the child's limits.
    RECT child{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
               inner.bottom - pad.bottom};
    SIZE sz = c->EstimateSize(SIZE{inner.Width(), inner.Height()});
    if (sz.cx > 0) child.right = child.left + std::clamp(sz.cx, c->GetMinWidth(), c->GetMaxWidth());
    if (sz.cy > 0)
      child.bottom = child.top + std::clamp(sz.cy, c->GetMinHeight(), c->GetMaxHeight());
    // Shifting moves the child but leaves its width and height alone, so the scroll position does
    // not feed back into the space needed.
    child.Offset(-m_scrollPos.cx, -m_scrollPos.cy);
    c->SetPos(child, false);
    cxNeeded = std::max(cxNeeded, child.Width() + pad.left + pad.right);
    cyNeeded = std::max(cyNeeded, child.Height() + pad.top + pad.bottom);
  }
  ProcessScrollBar(inner, cxNeeded, cyNeeded);
}

void CContainerUI::DoEvent(TEventUI& event) {
  // The test is on the range, not the position, so a wheel step at either end is still consumed
  // here. Without a range the event goes to the base class.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_verticalScroll && m_scrollRange.cy > 0) {
    if (LOWORD(event.wParam) == SB_LINEUP)
      LineUp();
    else
      LineDown();
    return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  RECT rcTemp;
  if (!IntersectRect(&rcTemp, rcPaint, m_itemRect)) return;
  CRenderClip clip(ctx, rcTemp);
  m_paintRect = rcTemp;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintChildren(ctx, rcTemp);
  // The bar lies outside the inner area, so it is painted with the container's own rectangle and
  // after the children.
  if (m_verticalScrollBar != nullptr && m_verticalScrollBarShown) {
    m_verticalScrollBar->DoPaint(ctx, rcTemp);
  }
  // The frame lies over the children, so a child that fills the container
  // does not hide it.
  m_paintRect = rcTemp;
  PaintBorder(ctx);
}

void CContainerUI::PaintChildren(CRenderContext& ctx, const RECT& rcTemp) {
  if (m_items.empty()) return;
  RECT inner = GetInnerRect();
  RECT innerPaint;
  bool innerVisible = IntersectRect(&innerPaint, rcTemp, inner);
  for (CControlUI* c : m_items) {
    if (!c->IsVisible()) continue;
    RECT cr;
    if (!IntersectRect(&cr, rcTemp, c->GetPos())) continue;
    if (c->IsFloat()) {
      c->DoPaint(ctx, rcTemp);
    } else if (innerVisible) {
      // A child can meet the container's paint area and still be scrolled out of the inner one.
      // The clip lasts for one child only, so a float that follows can again draw over the insets.
      if (!IntersectRect(&cr, innerPaint, c->GetPos())) continue;
      CRenderClip childClip(ctx, innerPaint);
      c->DoPaint(ctx, innerPaint);
    }
  }
}

void CContainerUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "inset") {
    SetInset(ParseRect(value));
  } else if (name == "childpadding") {
    SetChildPadding(ParseInt(value));
  } else if (name == "mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else if (name == "vscrollbar") {
    // EnableScrollBar sets both directions, so each attribute hands on the other one's current
    // flag.
    EnableScrollBar(ParseBool(value), m_horizontalScroll);
  } else if (name == "hscrollbar") {
    EnableScrollBar(m_verticalScroll, ParseBool(value));
  } else if (name == "vscrollbarstyle") {
    // The style is stored in any case, so it may be given before "vscrollbar" creates the bar; it
    // is applied at once only if bar and manager exist.
    m_verticalScrollBarStyle = std::string(value);
    if (m_verticalScrollBar != nullptr && m_manager != nullptr) StyleScrollBar();
  } else if (name == "scrollline") {
    // Zero or a negative number becomes 1; otherwise LineDown would stand still or scroll upwards.
    m_scrollLine = std::max(1, ParseInt(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace zt
