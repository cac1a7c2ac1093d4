/*
 * Lets a list row take its columns straight from the text of a tree node instead of holding its
 * own copy. ShowsNodeText picks the source at each call: the node while the row has no column set
 * on itself, the base class afterwards. DrawItemText reads the cells through ColumnText and widens
 * a cell over the empty ones that follow it.
 */
#include "ui/controls/list_text_node_ui.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_context.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

// The node belongs to the list's tree, which outlives or replaces it.
ClistTextNodeUI::~ClistTextNodeUI() { node = nullptr; }

// The pointer leaves as void*, so a caller must cast it back to exactly ClistTextNodeUI*.
void* ClistTextNodeUI::GetInterface(std::string_view name) {
  if (name == "ListTextNode") return this;
  return CListTextElementUI::GetInterface(name);
}

namespace {

// The text of column `column` in "part|part|...", or where the split ends
// (nullopt) when there is no such column.
std::optional<std::string_view> SplitColumn(std::string_view text, int column) {
  int index = 0;
  // For "C:|40 GB|x", column 1 drops "C:|" and yields "40 GB", while column 2 finds no closing bar
  // and yields nullopt. The result is a view into the caller's text and is valid only while that
  // text is unchanged.
  for (size_t bar = text.find('|');
       bar != std::string_view::npos && bar > 0 && index < TListInfoUI::kMaxColumns;
       bar = text.find('|'), ++index) {
    if (index == column) return text.substr(0, bar);
    text.remove_prefix(bar + 1);
  }
  return std::nullopt;
}

}  // namespace

bool ClistTextNodeUI::ShowsNodeText() const {
  // The qualified call matters: the ColumnCount override calls this method, so a virtual call here
  // would recurse without end.
  return node != nullptr && CListTextElementUI::ColumnCount() == 0;
}

std::string_view ClistTextNodeUI::ColumnText(int column) const {
  if (!ShowsNodeText()) return CListTextElementUI::ColumnText(column);
  if (column < 0) return {};
  return SplitColumn(node->text, column).value_or(std::string_view());
}

int ClistTextNodeUI::ColumnCount() const {
  if (!ShowsNodeText()) return CListTextElementUI::ColumnCount();
  // SplitColumn gives up at kMaxColumns, so the loop ends for every text.
  int count = 0;
  while (SplitColumn(node->text, count)) ++count;
  return count;
}

void ClistTextNodeUI::DrawItemText(CRenderContext& ctx, const RECT& rcItem) {
  IListOwnerUI* owner = GetOwner();
  if (owner == nullptr) return;
  const TListInfoUI* info = owner->GetListInfo();
  if (info->nColumns <= 0) {
    CListTextElementUI::DrawItemText(ctx, rcItem);
    return;
  }
  const DWORD color = ItemTextColor();
  const UINT style = DT_SINGLELINE | info->uTextStyle;
  const int columns = std::min(info->nColumns, GetColumnCount());
  for (int i = 0; i < columns; ++i) {
    const std::string_view text = ColumnText(i);
    if (text.empty()) continue;
    // The text's room ends where the next column with a text begins.
    int last = i;
    while (last + 1 < info->nColumns && ColumnText(last + 1).empty()) ++last;
    // With texts in columns 0 and 1 of four, the cell of column 1 reaches to the right edge of
    // column 3.
    RECT rc{info->rcColumn[i].left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
            info->rcColumn[last].right - info->rcTextPadding.right,
            rcItem.bottom - info->rcTextPadding.bottom};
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
