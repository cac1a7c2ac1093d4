/*
 * Places the visible, non-floating children side by side from left to right in two passes. The
 * first adds up fixed widths, paddings and gaps and collects the width limits of children without
 * a width; ShareSpace divides the rest, and the second pass sets positions. Both passes must skip
 * the same children and test the width alike, since shares are matched to children by order alone.
 */
#include "ui/toolkit/horizontal_layout_ui.h"

#include <algorithm>
#include <vector>

#include "ui/toolkit/layout_share.h"

namespace zt {

std::string_view CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(std::string_view name) {
  if (name == "HorizontalLayout") return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect();
  SIZE avail{inner.Width(), inner.Height()};

  int cxFixed = 0, laidOut = 0;
  std::vector<std::pair<int, int>> limits;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    SIZE sz = c->EstimateSize(avail);
    RECT pad = c->GetPadding();
    if (sz.cx <= 0) {
      limits.emplace_back(c->GetMinWidth(), c->GetMaxWidth());
    } else {
      cxFixed += std::clamp(sz.cx, c->GetMinWidth(), c->GetMaxWidth());
    }
    cxFixed += pad.left + pad.right;
    ++laidOut;
  }
  if (laidOut > 1) cxFixed += (laidOut - 1) * m_iChildPadding;
  // With 300 available, two children fixed at 50, one flexible, gaps of 10 and no padding, 120 is
  // taken and 180 is left to share.
  int remaining = std::max(0, avail.cx - cxFixed);
  std::vector<int> shares = ShareSpace(remaining, limits);

  int x = inner.left - m_szScrollPos.cx;
  int seenAdjustables = 0, cyNeeded = 0;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    CControlUI* c = m_items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT pad = c->GetPadding();
    SIZE sz = c->EstimateSize(avail);
    int cx;
    if (sz.cx <= 0) {
      cx = shares[static_cast<size_t>(seenAdjustables++)];
    } else {
      cx = std::clamp(sz.cx, c->GetMinWidth(), c->GetMaxWidth());
    }
    int cy = sz.cy > 0 ? sz.cy : avail.cy - pad.top - pad.bottom;
    cy = std::clamp(cy, c->GetMinHeight(), c->GetMaxHeight());
    int top = inner.top + pad.top - m_szScrollPos.cy;
    RECT child{x + pad.left, top, x + pad.left + cx, top + cy};
    c->SetPos(child, false);
    x += cx + pad.left + pad.right + m_iChildPadding;
    cyNeeded = std::max(cyNeeded, cy + pad.top + pad.bottom);
  }
  // Takes off the gap added after the last child and the scroll offset, so the needed width does
  // not depend on scrolling.
  int cxNeeded = x - m_iChildPadding - (inner.left - m_szScrollPos.cx);
  ProcessScrollBar(inner, std::max(0, cxNeeded), cyNeeded);
}

}  // namespace zt
