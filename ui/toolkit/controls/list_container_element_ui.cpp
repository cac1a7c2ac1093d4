/*
 * Paints a row in two layers: first the background chosen by the row's state from the owner's
 * look, then everything the container base paints. Without an owner the first layer is skipped.
 */
#include "ui/toolkit/controls/list_container_element_ui.h"

#include "ui/toolkit/gfx/render_context.h"

namespace zt {

CListContainerElementUI::CListContainerElementUI()
    : CListRowUI(/*repaintAfterInput=*/false, /*returnNeedsKeyboard=*/false) {}

std::string_view CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(std::string_view name) {
  if (name == "ListContainerElement") return this;
  return CListRowUI::GetInterface(name);
}

void CListContainerElementUI::DrawItemText(CRenderContext&, const RECT&) {}

void CListContainerElementUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  RECT paint;
  if (!IntersectRect(&paint, rcPaint, m_itemRect)) return;
  {
    // The clip lasts only for this block, so the container paints its children below without it.
    CRenderClip clip(ctx, m_itemRect);
    DrawItemBk(ctx, m_itemRect);
  }
  CContainerUI::DoPaint(ctx, rcPaint);
}

// The null test must come before the owner's look is read for the normal colour and image.
void CListContainerElementUI::DrawItemBk(CRenderContext& ctx, const RECT& rcItem) {
  if (m_owner == nullptr) return;
  const TListInfoUI* info = m_owner->GetListInfo();
  DrawRowBk(ctx, rcItem, info->dwBkColor, info->sBkImage);
}

}  // namespace zt
