#include "ui/toolkit/controls/list_text_element_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

std::string_view CListTextElementUI::GetClass() const { return "ListTextElementUI"; }

void* CListTextElementUI::GetInterface(std::string_view name) {
  if (name == "ListTextElement") return this;
  return CListElementUI::GetInterface(name);
}

std::string_view CListTextElementUI::ColumnText(int column) const {
  if (column < 0 || column >= static_cast<int>(m_ends.size())) return {};
  const size_t begin = column > 0 ? m_ends[static_cast<size_t>(column) - 1] : 0;
  return std::string_view(m_texts).substr(begin, m_ends[static_cast<size_t>(column)] - begin);
}

std::string CListTextElementUI::GetText(int column) const {
  return std::string(ColumnText(column));
}

void CListTextElementUI::SetText(int column, std::string_view text) {
  if (column < 0 || column >= TListInfoUI::kMaxColumns) return;
  // A row showing texts kept elsewhere takes a copy of them first, so that
  // setting one column keeps the others.
  if (m_ends.empty() && ColumnCount() > 0) {
    std::vector<std::string_view> shown;
    for (int i = 0; i < ColumnCount(); ++i) shown.push_back(ColumnText(i));
    SetTexts(shown);
  }
  const auto index = static_cast<size_t>(column);
  // New columns up to `column` start empty, at the end of the texts.
  if (index >= m_ends.size()) m_ends.resize(index + 1, static_cast<uint32_t>(m_texts.size()));
  const size_t begin = index > 0 ? m_ends[index - 1] : 0;
  const size_t oldLength = m_ends[index] - begin;
  m_texts.replace(begin, oldLength, text);
  const auto delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(oldLength);
  for (size_t i = index; i < m_ends.size(); ++i) {
    m_ends[i] = static_cast<uint32_t>(static_cast<int64_t>(m_ends[i]) + delta);
  }
  Invalidate();
}

void CListTextElementUI::SetTexts(std::span<const std::string_view> texts) {
  if (texts.size() > static_cast<size_t>(TListInfoUI::kMaxColumns)) {
    texts = texts.first(static_cast<size_t>(TListInfoUI::kMaxColumns));
  }
  size_t total = 0;
  for (std::string_view text : texts) total += text.size();
  m_texts.clear();
  m_texts.reserve(total);
  m_ends.resize(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    m_texts += texts[i];
    m_ends[i] = static_cast<uint32_t>(m_texts.size());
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
  const int columns = info->nColumns > 0 ? info->nColumns : 1;
  for (int i = 0; i < columns && i < GetColumnCount(); ++i) {
    const std::string_view text = ColumnText(i);
    if (text.empty()) continue;
    RECT rc = rcItem;
    if (info->nColumns > 0) {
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
      CRenderEngine::DrawHtmlText(ctx, m_manager, rc, text, color, nullptr, info->nFont, style);
    } else {
      CRenderEngine::DrawText(ctx, m_manager, rc, text, color, info->nFont, style);
    }
  }
}

}  // namespace zt
