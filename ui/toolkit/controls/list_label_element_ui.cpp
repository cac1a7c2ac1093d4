/*
 * Gives a row its height and draws its single text inside the owner's padding. Font, style and
 * markup setting are read from the owner at each paint, so the row keeps no copy that could go
 * stale.
 */
#include "ui/toolkit/controls/list_label_element_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

std::string_view CListLabelElementUI::GetClass() const { return "ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(std::string_view name) {
  if (name == "ListLabelElement") return this;
  return CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_fixedSize;
  // A fixed height takes precedence; only zero asks for the height derived from the owner's font.
  if (sz.cy == 0) sz.cy = DefaultRowHeight();
  return sz;
}

void CListLabelElementUI::DrawItemText(CRenderContext& ctx, const RECT& rcItem) {
  if (m_text.empty() || m_owner == nullptr) return;
  const TListInfoUI* info = m_owner->GetListInfo();
  RECT rc = rcItem;
  rc.left += info->rcTextPadding.left;
  rc.right -= info->rcTextPadding.right;
  rc.top += info->rcTextPadding.top;
  rc.bottom -= info->rcTextPadding.bottom;
  // The single-line flag is added to whatever style the owner has, because DefaultRowHeight allows
  // for one line only.
  const UINT style = DT_SINGLELINE | info->uTextStyle;
  if (info->bShowHtml) {
    CRenderEngine::DrawHtmlText(ctx, m_manager, rc, m_text, ItemTextColor(), nullptr, info->nFont,
                                style);
  } else {
    CRenderEngine::DrawText(ctx, m_manager, rc, m_text, ItemTextColor(), info->nFont, style);
  }
}

}  // namespace zt
