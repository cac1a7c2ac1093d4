/*
 * Stacks the visible, non-floating children from top to bottom. SetPos measures them in a first
 * pass, lets ShareSpace divide the height left over, then places them in a second pass and reports
 * the needed size to ProcessScrollBar. Shares are matched to children by order alone, so both
 * passes must skip the same children and apply the same height test.
 */
#include "ui/toolkit/vertical_layout_ui.h"

#include <algorithm>
#include <vector>

#include "ui/toolkit/layout_share.h"

namespace zt {

std::string_view CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(std::string_view name) {
  if (name == "VerticalLayout") return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect();
  SIZE avail{inner.Width(), inner.Height()};

  // First pass: what the fixed children take and how many share the rest.
  int cyFixed = 0, laidOut = 0;
  std::vector<std::pair<int, int>> limits;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    SIZE sz = c->EstimateSize(avail);
    RECT pad = c->GetPadding();
    if (sz.cy <= 0) {
      limits.emplace_back(c->GetMinHeight(), c->GetMaxHeight());
    } else {
      cyFixed += std::clamp(sz.cy, c->GetMinHeight(), c->GetMaxHeight());
    }
    cyFixed += pad.top + pad.bottom;
    ++laidOut;
  }
  if (laidOut > 1) cyFixed += (laidOut - 1) * m_iChildPadding;
  // With an inner height of 300, one child fixed at 100, two without a height and gaps of 10, 300
  // - 120 leaves 180 to share.
  int remaining = std::max(0, avail.cy - cyFixed);
  std::vector<int> shares = ShareSpace(remaining, limits);

  // Second pass: place them.
  int y = inner.top - m_szScrollPos.cy;
  int seenAdjustables = 0, cxNeeded = 0;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    CControlUI* c = m_items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT pad = c->GetPadding();
    SIZE sz = c->EstimateSize(avail);
    int cy;
    if (sz.cy <= 0) {
      cy = shares[static_cast<size_t>(seenAdjustables++)];
    } else {
      cy = std::clamp(sz.cy, c->GetMinHeight(), c->GetMaxHeight());
    }
    int cx = sz.cx > 0 ? sz.cx : avail.cx - pad.left - pad.right;
    cx = std::clamp(cx, c->GetMinWidth(), c->GetMaxWidth());
    int x = inner.left + pad.left - m_szScrollPos.cx;
    RECT child{x, y + pad.top, x + cx, y + pad.top + cy};
    c->SetPos(child, false);
    y += cy + pad.top + pad.bottom + m_iChildPadding;
    cxNeeded = std::max(cxNeeded, cx + pad.left + pad.right);
  }
  // Takes back the gap after the last child and the scroll offset. With nothing laid out this
  // gives minus one gap, hence the floor of 0 below.
  int cyNeeded = y - m_iChildPadding - (inner.top - m_szScrollPos.cy);
  ProcessScrollBar(inner, cxNeeded, std::max(0, cyNeeded));
}

}  // namespace zt
