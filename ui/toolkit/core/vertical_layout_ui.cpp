/*
 * Lays out children along the vertical axis through the shared box layout, then hands the size
 * they need to the scroll bar handling.
 */
#include "ui/toolkit/core/vertical_layout_ui.h"

#include "ui/toolkit/core/box_layout.h"

namespace zt {

std::string_view CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(std::string_view name) {
  if (name == "VerticalLayout") return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  // Must come first: the inner rectangle is read from the control's new position.
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect();
  SIZE needed = LayOutBox(BoxAxis::kVertical, m_items, inner, m_scrollPos, m_childPadding,
                          [this](int index) { SetFloatPos(index); });
  ProcessScrollBar(inner, needed.cx, needed.cy);
}

}  // namespace zt
