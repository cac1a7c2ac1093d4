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
  items.swap(m_items);
  for (CControlUI* c : items) delete c;
  delete m_pVerticalScrollBar;
}

std::string_view CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(std::string_view name) {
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
  if (control == nullptr || index < 0 || index > static_cast<int>(m_items.size())) return false;
  // Only a child of this container can already be one of its items.
  if (control->GetParent() == this &&
      std::find(m_items.begin(), m_items.end(), control) != m_items.end())
    return false;
  m_items.insert(m_items.begin() + index, control);
  // A child added to a live tree is initialised at once; one added while a
  // layout is being built waits for the tree to be attached.
  control->SetManager(m_pManager, this, m_bInited);
  if (!IsVisible()) control->SetInternVisible(false);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) { return RemoveAt(GetItemIndex(control)); }

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr) return false;
  m_items.erase(m_items.begin() + index);
  if (m_bAutoDestroy) {
    if (m_bDelayedDestroy && m_pManager != nullptr)
      m_pManager->AddDelayedCleanup(control);
    else
      delete control;
  }
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  items.swap(m_items);
  for (CControlUI* c : items) {
    if (!m_bAutoDestroy) continue;
    if (m_bDelayedDestroy && m_pManager != nullptr)
      m_pManager->AddDelayedCleanup(c);
    else
      delete c;
  }
  m_szScrollPos = SIZE{};
  NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const { return m_bAutoDestroy; }
void CContainerUI::SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
bool CContainerUI::IsDelayedDestroy() const { return m_bDelayedDestroy; }
void CContainerUI::SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }

RECT CContainerUI::GetInset() const { return m_rcInset; }
void CContainerUI::SetInset(RECT inset) {
  m_rcInset = inset;
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return m_iChildPadding; }
void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}
bool CContainerUI::IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool enabled) { m_bMouseChildEnabled = enabled; }

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  m_bVScroll = vertical;
  m_bHScroll = horizontal;
  if (vertical && m_pVerticalScrollBar == nullptr) {
    m_pVerticalScrollBar = new CScrollBarUI(this);
    m_bVScrollBarShown = false;
    m_bScrollBarStyled = false;
    if (m_pManager != nullptr) {
      m_pVerticalScrollBar->SetManager(m_pManager, this, true);
      StyleScrollBar();
    }
  } else if (!vertical && m_pVerticalScrollBar != nullptr) {
    delete m_pVerticalScrollBar;
    m_pVerticalScrollBar = nullptr;
    m_bVScrollBarShown = false;
  }
  NeedUpdate();
}

void CContainerUI::StyleScrollBar() {
  if (m_pVerticalScrollBar == nullptr || m_pManager == nullptr) return;
  m_bScrollBarStyled = true;
  const std::string defaults = m_pManager->GetDefaultAttributeList("VScrollBar");
  if (!defaults.empty()) m_pVerticalScrollBar->ApplyAttributeList(defaults);
  if (!m_sVScrollBarStyle.empty()) m_pVerticalScrollBar->ApplyAttributeList(m_sVScrollBarStyle);
  // Whether it shows is the layout's business, whatever the style says.
  m_pVerticalScrollBar->SetVisible(m_bVScrollBarShown);
}

SIZE CContainerUI::GetScrollPos() const { return m_szScrollPos; }
SIZE CContainerUI::GetScrollRange() const { return m_szScrollRange; }

void CContainerUI::SetScrollPos(SIZE pos) {
  pos.cx = std::clamp(pos.cx, 0, std::max(0, m_szScrollRange.cx));
  pos.cy = std::clamp(pos.cy, 0, std::max(0, m_szScrollRange.cy));
  if (pos == m_szScrollPos) return;
  m_szScrollPos = pos;
  NeedUpdate();
}

void CContainerUI::LineUp() {
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - m_nScrollLine});
}
void CContainerUI::LineDown() {
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + m_nScrollLine});
}
void CContainerUI::PageUp() {
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - std::max(1, GetInnerRect().Height())});
}
void CContainerUI::PageDown() {
  SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + std::max(1, GetInnerRect().Height())});
}
void CContainerUI::HomeUp() { SetScrollPos(SIZE{m_szScrollPos.cx, 0}); }
void CContainerUI::EndDown() { SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollRange.cy}); }

RECT CContainerUI::GetInnerRect() const {
  RECT rc{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
          m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
  if (m_pVerticalScrollBar != nullptr && m_bVScrollBarShown)
    rc.right -= m_pVerticalScrollBar->GetFixedWidth();
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

void CContainerUI::ProcessScrollBar(RECT inner, int cxRequired, int cyRequired) {
  m_szScrollRange.cy = m_bVScroll ? std::max(0, cyRequired - inner.Height()) : 0;
  m_szScrollRange.cx = m_bHScroll ? std::max(0, cxRequired - inner.Width()) : 0;
  SIZE clamped{std::clamp(m_szScrollPos.cx, 0, m_szScrollRange.cx),
               std::clamp(m_szScrollPos.cy, 0, m_szScrollRange.cy)};
  if (!(clamped == m_szScrollPos)) {
    m_szScrollPos = clamped;
    // Lay out again at the clamped position.
    m_bUpdateNeeded = true;
    if (m_pManager) m_pManager->NeedUpdate();
  }
  if (m_pVerticalScrollBar == nullptr) return;
  const bool needed = m_szScrollRange.cy > 0;
  if (needed != m_bVScrollBarShown) {
    // The inner area changes with the scrollbar: lay out again. Content
    // whose height does not grow with the width settles in this one round.
    m_bVScrollBarShown = needed;
    m_pVerticalScrollBar->SetVisible(needed);
    m_bUpdateNeeded = true;
    if (m_pManager) m_pManager->NeedUpdate();
    if (!needed) return;
  }
  if (!needed) return;
  const int width = m_pVerticalScrollBar->GetFixedWidth();
  m_pVerticalScrollBar->SetScrollRange(m_szScrollRange.cy);
  m_pVerticalScrollBar->SetScrollPos(m_szScrollPos.cy);
  m_pVerticalScrollBar->SetPos(RECT{inner.right, inner.top, inner.right + width, inner.bottom},
                               false);
}

void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
  if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
  if (m_pVerticalScrollBar != nullptr) m_pVerticalScrollBar->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool enabled) { CControlUI::SetMouseEnabled(enabled); }

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (CControlUI* c : m_items) c->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
  if (m_pVerticalScrollBar != nullptr) {
    m_pVerticalScrollBar->SetManager(manager, this, init);
    if (!m_bScrollBarStyled) StyleScrollBar();
  }
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && !m_rcItem.Contains(*static_cast<POINT*>(data))) return nullptr;
  if ((flags & UIFIND_HITTEST) && !m_bMouseChildEnabled) {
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
    if (m_pVerticalScrollBar != nullptr && m_bVScrollBarShown &&
        m_pVerticalScrollBar->GetPos().Contains(pt)) {
      if (CControlUI* bar = m_pVerticalScrollBar->FindControl(proc, data, flags)) return bar;
    }
    RECT inner = GetInnerRect();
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
  if (!(flags & UIFIND_ME_FIRST)) return CControlUI::FindControl(proc, data, flags);
  return nullptr;
}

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
  RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + cx,
          m_rcItem.top + xy.cy + cy};
  // A float control without a size fills the rest of its container.
  if (cx == 0) rc.right = m_rcItem.right;
  if (cy == 0) rc.bottom = m_rcItem.bottom;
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
    RECT child{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
               inner.bottom - pad.bottom};
    SIZE sz = c->EstimateSize(SIZE{inner.Width(), inner.Height()});
    if (sz.cx > 0) child.right = child.left + std::clamp(sz.cx, c->GetMinWidth(), c->GetMaxWidth());
    if (sz.cy > 0)
      child.bottom = child.top + std::clamp(sz.cy, c->GetMinHeight(), c->GetMaxHeight());
    child.Offset(-m_szScrollPos.cx, -m_szScrollPos.cy);
    c->SetPos(child, false);
    cxNeeded = std::max(cxNeeded, child.Width() + pad.left + pad.right);
    cyNeeded = std::max(cyNeeded, child.Height() + pad.top + pad.bottom);
  }
  ProcessScrollBar(inner, cxNeeded, cyNeeded);
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScroll && m_szScrollRange.cy > 0) {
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
  if (!IntersectRect(&rcTemp, rcPaint, m_rcItem)) return;
  CRenderClip clip(ctx, rcTemp);
  m_rcPaint = rcTemp;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintChildren(ctx, rcTemp);
  if (m_pVerticalScrollBar != nullptr && m_bVScrollBarShown) {
    m_pVerticalScrollBar->DoPaint(ctx, rcTemp);
  }
  // The frame lies over the children, so a child that fills the container
  // does not hide it.
  m_rcPaint = rcTemp;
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
    EnableScrollBar(ParseBool(value), m_bHScroll);
  } else if (name == "hscrollbar") {
    EnableScrollBar(m_bVScroll, ParseBool(value));
  } else if (name == "vscrollbarstyle") {
    m_sVScrollBarStyle = std::string(value);
    if (m_pVerticalScrollBar != nullptr && m_pManager != nullptr) StyleScrollBar();
  } else if (name == "scrollline") {
    m_nScrollLine = std::max(1, ParseInt(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace zt
