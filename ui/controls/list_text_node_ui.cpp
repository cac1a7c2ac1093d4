#include "ui/controls/list_text_node_ui.h"

#include <algorithm>
#include <string>

#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_context.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

// The node belongs to the list's tree, which outlives or replaces it.
ClistTextNodeUI::~ClistTextNodeUI() { node = nullptr; }

void* ClistTextNodeUI::GetInterface(std::string_view name) {
  if (name == "ListTextNode") return this;
  return CListTextElementUI::GetInterface(name);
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
    const std::string text = GetText(i);
    if (text.empty()) continue;
    // The text's room ends where the next column with a text begins.
    int last = i;
    while (last + 1 < info->nColumns && GetText(last + 1).empty()) ++last;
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
