/*
 * Stores and draws one text per column. All texts of a row lie end to end in one string, with a
 * list of end offsets that splits it, and the store is allocated only once the row has texts of
 * its own. Drawing and reading go through ColumnCount and ColumnText, so a derived row can supply
 * texts kept elsewhere. Every change must keep the offsets ascending and the last one equal to the
 * string's length.
 */
#include "ui/toolkit/controls/list_text_element_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

std::string_view CListTextElementUI::GetClass() const { return "ListTextElementUI"; }

void* CListTextElementUI::GetInterface(std::string_view name) {
  if (name == "ListTextElement") return this;
  return CListElementUI::GetInterface(name);
}

CListTextElementUI::Texts& CListTextElementUI::Own() {
  // Created on first use, so a row without texts of its own costs only a pointer.
  if (m_own == nullptr) m_own = std::make_unique<Texts>();
  return *m_own;
}

int CListTextElementUI::ColumnCount() const {
  return m_own != nullptr ? static_cast<int>(m_own->ends.size()) : 0;
}

// A column starts where the previous one ends. The texts "ab", "" and "cde" have the ends 2, 2, 5,
// so column 2 starts at 2 and is 3 long. The view is valid only until the texts change; a column
// out of range gives an empty one.
std::string_view CListTextElementUI::ColumnText(int column) const {
  if (m_own == nullptr || column < 0 || column >= static_cast<int>(m_own->ends.size())) return {};
  const std::vector<uint32_t>& ends = m_own->ends;
  const size_t begin = column > 0 ? ends[static_cast<size_t>(column) - 1] : 0;
  return std::string_view(m_own->texts).substr(begin, ends[static_cast<size_t>(column)] - begin);
}

std::string CListTextElementUI::GetText(int column) const {
  return std::string(ColumnText(column));
}

void CListTextElementUI::SetText(int column, std::string_view text) {
  if (column < 0 || column >= TListInfoUI::kMaxColumns) return;
  // A row showing texts kept elsewhere takes a copy of them first, so that
  // setting one column keeps the others.
  if (CListTextElementUI::ColumnCount() == 0 && ColumnCount() > 0) {
    // Views are enough here, because SetTexts copies the characters before it stores them.
    std::vector<std::string_view> shown;
    for (int i = 0; i < ColumnCount(); ++i) shown.push_back(ColumnText(i));
    SetTexts(shown);
  }
  Texts& own = Own();
  const auto index = static_cast<size_t>(column);
  // New columns up to `column` start empty, at the end of the texts.
  if (index >= own.ends.size()) own.ends.resize(index + 1, static_cast<uint32_t>(own.texts.size()));
  const size_t begin = index > 0 ? own.ends[index - 1] : 0;
  const size_t oldLength = own.ends[index] - begin;
  // Replaces just this column's part of the string; the texts after it shift by the difference in
  // length.
  own.texts.replace(begin, oldLength, text);
  const auto delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(oldLength);
  // The changed column's own end moves too, so the loop starts at it. With ends 2, 2, 5, setting
  // column 0 to "x" gives a delta of -1 and the ends 1, 1, 4.
  for (size_t i = index; i < own.ends.size(); ++i) {
    own.ends[i] = static_cast<uint32_t>(static_cast<int64_t>(own.ends[i]) + delta);
  }
  Invalidate();
}

void CListTextElementUI::SetTexts(std::span<const std::string_view> texts) {
  if (texts.size() > static_cast<size_t>(TListInfoUI::kMaxColumns)) {
    // Texts beyond the column limit are dropped without an error.
    texts = texts.first(static_cast<size_t>(TListInfoUI::kMaxColumns));
  }
  size_t total = 0;
  for (std::string_view text : texts) total += text.size();
  if (texts.empty()) {
    // Releasing the store brings the column count of the row's own texts back to zero.
    m_own.reset();
  } else {
    // Built aside first: `texts` may view the old ones.
    Texts fresh;
    fresh.texts.reserve(total);
    fresh.ends.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      fresh.texts += texts[i];
      fresh.ends[i] = static_cast<uint32_t>(fresh.texts.size());
    }
    Own() = std::move(fresh);
  }
  Invalidate();
}

std::string CListTextElementUI::GetText() const { return GetText(0); }

void CListTextElementUI::SetText(std::string_view text) { SetText(0, text); }

SIZE CListTextElementUI::EstimateSize(SIZE /*available*/) {
  SIZE sz = m_fixedSize;
  if (sz.cy == 0) sz.cy = DefaultRowHeight();
  return sz;
}

void CListTextElementUI::DrawItemText(CRenderContext& ctx, const RECT& rcItem) {
  if (m_owner == nullptr) return;
  const TListInfoUI* info = m_owner->GetListInfo();
  const DWORD color = ItemTextColor();
  const UINT style = DT_SINGLELINE | info->uTextStyle;
  // An owner without columns still shows the first text, across the whole row.
  const int columns = info->nColumns > 0 ? info->nColumns : 1;
  // Both limits are needed: a row may have fewer texts than the header has columns, or more.
  for (int i = 0; i < columns && i < GetColumnCount(); ++i) {
    const std::string_view text = ColumnText(i);
    if (text.empty()) continue;
    RECT rc = rcItem;
    if (info->nColumns > 0) {
      // Only left and right come from the column; top and bottom stay those of the row.
      rc.left = info->rcColumn[i].left;
      rc.right = info->rcColumn[i].right;
    }
    rc.left += info->rcTextPadding.left;
    rc.right -= info->rcTextPadding.right;
    rc.top += info->rcTextPadding.top;
    rc.bottom -= info->rcTextPadding.bottom;
    // Padding can use up a narrow column: 10 wide with 5 on each side leaves nothing to draw in.
    if (rc.IsEmpty()) continue;
    // Each column has its own clip, so a long text cannot run into the next column.
    CRenderClip clip(ctx, rc);
    if (info->bShowHtml) {
      CRenderEngine::DrawHtmlText(ctx, m_manager, rc, text, color, nullptr, info->nFont, style);
    } else {
      CRenderEngine::DrawText(ctx, m_manager, rc, text, color, info->nFont, style);
    }
  }
}

}  // namespace zt
