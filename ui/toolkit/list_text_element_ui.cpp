/*
 * Holds one string per column in m_columns and draws them when the base row's DoPaint calls
 * DrawItemText. Column bounds, padding, font and style come from the owner's TListInfoUI; the
 * calls without a column number work on column 0.
 */
#include "ui/toolkit/list_text_element_ui.h"

#include "ui/toolkit/render_engine.h"

namespace zt {

std::string_view CListTextElementUI::GetClass() const { return "ListTextElementUI"; }

void* CListTextElementUI::GetInterface(std::string_view name) {
  if (name == "ListTextElement") return this;
  return CListElementUI::GetInterface(name);
}

std::string CListTextElementUI::GetText(int column) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return {};
  return m_columns[column];
}

void CListTextElementUI::SetText(int column, std::string_view text) {
  if (column < 0 || column >= TListInfoUI::kMaxColumns) return;
  // Grows just far enough: writing column 2 of an empty row makes three entries, the first two
  // empty and skipped when drawing.
  if (column >= static_cast<int>(m_columns.size())) m_columns.resize(column + 1);
  m_columns[column] = std::string(text);
  Invalidate();
}

std::string CListTextElementUI::GetText() const { return GetText(0); }

void CListTextElementUI::SetText(std::string_view text) { SetText(0, text); }

SIZE CListTextElementUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_cxyFixed;
  // A fixed height of 0 counts as not set.
  if (sz.cy == 0) sz.cy = DefaultRowHeight();
  return sz;
}

void CListTextElementUI::DrawItemText(CRenderContext& ctx, const RECT& rcItem) {
  if (m_pOwner == nullptr) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  const DWORD color = ItemTextColor();
  const UINT style = DT_SINGLELINE | info->uTextStyle;
  // A list without columns shows only the first text, across the whole row.
  const int columns = info->nColumns > 0 ? info->nColumns : 1;
  for (int i = 0; i < columns && i < static_cast<int>(m_columns.size()); ++i) {
    if (m_columns[i].empty()) continue;
    RECT rc = rcItem;
    if (info->nColumns > 0) {
      // The column gives only the horizontal bounds. A column from 100 to 180 with side padding of
      // 4 leaves 104 to 176 for the text.
      rc.left = info->rcColumn[i].left;
      rc.right = info->rcColumn[i].right;
    }
    rc.left += info->rcTextPadding.left;
    rc.right -= info->rcTextPadding.right;
    rc.top += info->rcTextPadding.top;
    rc.bottom -= info->rcTextPadding.bottom;
    if (rc.IsEmpty()) continue;
    CRenderClip clip(ctx, rc);
    if (info->bShowHtml) {
      CRenderEngine::DrawHtmlText(ctx, m_pManager, rc, m_columns[i], color, nullptr, info->nFont,
                                  style);
    } else {
      CRenderEngine::DrawText(ctx, m_pManager, rc, m_columns[i], color, info->nFont, style);
    }
  }
}

}  // namespace zt
