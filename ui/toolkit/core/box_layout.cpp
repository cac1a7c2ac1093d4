/*
 * Lays out a row or a column in two passes over the same children. The first adds up fixed
 * lengths, paddings and gaps and collects the limits of the children without a main length.
 * ShareSpace divides what is left among those, and the second pass hands the shares out in the
 * same order while it places the children. Both passes must therefore skip and sort children by
 * the same tests.
 */
#include "ui/toolkit/core/box_layout.h"

#include <algorithm>
#include <utility>

#include "ui/toolkit/core/layout_share.h"

namespace zt {

namespace {

// Reads sizes, paddings and limits along the main axis or across it, so the
// layout below is written once for both directions.
struct AxisView {
  bool horizontal;

  int Main(SIZE s) const { return horizontal ? s.cx : s.cy; }
  int Cross(SIZE s) const { return horizontal ? s.cy : s.cx; }
  int MainStart(RECT r) const { return horizontal ? r.left : r.top; }
  int CrossStart(RECT r) const { return horizontal ? r.top : r.left; }
  int MainBefore(RECT pad) const { return horizontal ? pad.left : pad.top; }
  int MainAfter(RECT pad) const { return horizontal ? pad.right : pad.bottom; }
  int CrossBefore(RECT pad) const { return horizontal ? pad.top : pad.left; }
  int CrossAfter(RECT pad) const { return horizontal ? pad.bottom : pad.right; }
  int MinMain(const CControlUI* c) const {
    return horizontal ? c->GetMinWidth() : c->GetMinHeight();
  }
  int MaxMain(const CControlUI* c) const {
    return horizontal ? c->GetMaxWidth() : c->GetMaxHeight();
  }
  int MinCross(const CControlUI* c) const {
    return horizontal ? c->GetMinHeight() : c->GetMinWidth();
  }
  int MaxCross(const CControlUI* c) const {
    return horizontal ? c->GetMaxHeight() : c->GetMaxWidth();
  }
  SIZE MakeSize(int main, int cross) const {
    return horizontal ? SIZE{main, cross} : SIZE{cross, main};
  }
  RECT MakeRect(int main, int cross, int mainLen, int crossLen) const {
    return horizontal ? RECT{main, cross, main + mainLen, cross + crossLen}
                      : RECT{cross, main, cross + crossLen, main + mainLen};
  }
};

}  // namespace

SIZE LayOutBox(BoxAxis axis, const std::vector<CControlUI*>& items, RECT inner, SIZE scroll,
               int childPadding, const std::function<void(int)>& placeFloat) {
  const AxisView ax{axis == BoxAxis::kHorizontal};
  const SIZE avail{inner.Width(), inner.Height()};

  // First pass: what the fixed children take and how many share the rest.
  int fixed = 0, laidOut = 0;
  std::vector<std::pair<int, int>> limits;
  for (CControlUI* c : items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    const SIZE sz = c->EstimateSize(avail);
    const RECT pad = c->GetPadding();
    if (ax.Main(sz) <= 0) {
      limits.emplace_back(ax.MinMain(c), ax.MaxMain(c));
    } else {
      // std::clamp requires a child's minimum not to exceed its maximum.
      fixed += std::clamp(ax.Main(sz), ax.MinMain(c), ax.MaxMain(c));
    }
    fixed += ax.MainBefore(pad) + ax.MainAfter(pad);
    ++laidOut;
  }
  if (laidOut > 1) fixed += (laidOut - 1) * childPadding;
  // With an inner width of 300, gaps of 10 and three unpadded children, one fixed at 80, fixed is
  // 80 + 20 = 100 and the other two share 200. Children that overflow leave 0 to share, not a
  // negative length.
  const int remaining = std::max(0, ax.Main(avail) - fixed);
  const std::vector<int> shares = ShareSpace(remaining, limits);

  // Second pass: place them.
  const int mainOrigin = ax.MainStart(inner) - ax.Main(scroll);
  int pos = mainOrigin;
  int seenAdjustables = 0, crossNeeded = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    CControlUI* c = items[static_cast<size_t>(i)];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      placeFloat(i);
      continue;
    }
    const RECT pad = c->GetPadding();
    // The estimate must fall on the same side of zero as in the first pass, or the index into
    // shares runs out of step with limits.
    const SIZE sz = c->EstimateSize(avail);
    int mainLen;
    if (ax.Main(sz) <= 0) {
      mainLen = shares[static_cast<size_t>(seenAdjustables++)];
    } else {
      mainLen = std::clamp(ax.Main(sz), ax.MinMain(c), ax.MaxMain(c));
    }
    int crossLen = ax.Cross(sz) > 0 ? ax.Cross(sz)
                                    : ax.Cross(avail) - ax.CrossBefore(pad) - ax.CrossAfter(pad);
    crossLen = std::clamp(crossLen, ax.MinCross(c), ax.MaxCross(c));
    const int cross = ax.CrossStart(inner) + ax.CrossBefore(pad) - ax.Cross(scroll);
    c->SetPos(ax.MakeRect(pos + ax.MainBefore(pad), cross, mainLen, crossLen), false);
    pos += mainLen + ax.MainBefore(pad) + ax.MainAfter(pad) + childPadding;
    crossNeeded = std::max(crossNeeded, crossLen + ax.CrossBefore(pad) + ax.CrossAfter(pad));
  }
  // Each placed child added a gap after itself, so the last one is taken back: lengths 80 and 50
  // with a gap of 10 move pos by 150 and need 140. Subtracting mainOrigin keeps the scroll offset
  // out of the result. With nothing placed, a positive gap makes this negative, hence the max
  // below.
  const int mainNeeded = pos - childPadding - mainOrigin;
  return ax.MakeSize(std::max(0, mainNeeded), crossNeeded);
}

}  // namespace zt
