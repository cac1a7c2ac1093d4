/*
 * Lays out children along the horizontal axis: SetPos stores the control's own rectangle first,
 * because the inner rectangle is taken from it, then the shared box routine places the items and
 * its needed size drives the scroll bars.
 */
#include "ui/toolkit/core/horizontal_layout_ui.h"

#include "ui/toolkit/core/box_layout.h"

namespace zt {

std::string_view CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(std::string_view name) {
  if (name == "HorizontalLayout") return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect();
  SIZE needed = LayOutBox(BoxAxis::kHorizontal, m_items, inner, m_scrollPos, m_childPadding,
                          [this](int index) { SetFloatPos(index); });
  ProcessScrollBar(inner, needed.cx, needed.cy);
}

}  // namespace zt
