/*
 * Paints a row as background and then text, both clipped to the row, and derives the text colour
 * and default height from the look its owner holds. The measured line height is written back into
 * that shared look, so rows of one owner can reuse it. Without an owner no background is drawn,
 * and colour and height use fallbacks.
 */
#include "ui/toolkit/controls/list_element_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/gfx/stock_colors.h"

namespace zt {

CListElementUI::CListElementUI()
    : CListRowUI(/*repaintAfterInput=*/true, /*returnNeedsKeyboard=*/true) {}

std::string_view CListElementUI::GetClass() const { return "ListElementUI"; }

void* CListElementUI::GetInterface(std::string_view name) {
  if (name == "ListElement") return this;
  return CListRowUI::GetInterface(name);
}

void CListElementUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Hover bits left from before would make the row look hot as soon as it is enabled again.
  if (!IsEnabled()) m_buttonState = 0;
}

void CListElementUI::Invalidate() { CControlUI::Invalidate(); }

void CListElementUI::DoPaint(CRenderContext& ctx, const RECT& rcPaint) {
  if (!IntersectRect(&m_paintRect, rcPaint, m_itemRect)) return;
  CRenderClip clip(ctx, m_itemRect);
  DrawItemBk(ctx, m_itemRect);
  DrawItemText(ctx, m_itemRect);
}

void CListElementUI::DrawItemBk(CRenderContext& ctx, const RECT& rcItem) {
  if (m_owner == nullptr) return;
  const TListInfoUI* info = m_owner->GetListInfo();
  DrawRowBk(ctx, rcItem, GetBkColor() != 0 ? GetBkColor() : info->dwBkColor,
            GetBkImage().empty() ? info->sBkImage : GetBkImage());
}

// Tests disabled, selected and hot in the same order as DrawRowBk, so text and background show the
// same state.
DWORD CListElementUI::ItemTextColor() const {
  if (m_owner == nullptr)
    return m_manager != nullptr ? m_manager->GetDefaultFontColor() : stock_colors::kText;
  const TListInfoUI* info = m_owner->GetListInfo();
  if (!IsEnabled()) return info->dwDisabledTextColor;
  if (IsSelected()) return info->dwSelectedTextColor;
  if ((m_buttonState & UISTATE_HOT) != 0) return info->dwHotTextColor;
  return info->dwTextColor;
}

int CListElementUI::DefaultRowHeight() {
  TListInfoUI* info = m_owner != nullptr ? m_owner->GetListInfo() : nullptr;
  const int font = info != nullptr ? info->nFont : -1;
  int textHeight;
  // The stored height counts only for the same font and manager; zero means not measured yet.
  if (info != nullptr && info->nRowTextHeight > 0 && info->nRowTextHeightFont == font &&
      info->pRowTextHeightManager == m_manager) {
    textHeight = info->nRowTextHeight;
  } else {
    textHeight = CRenderEngine::MeasureText(m_manager, "Ag", font, false).cy;
    if (info != nullptr) {
      info->nRowTextHeight = textHeight;
      info->nRowTextHeightFont = font;
      info->pRowTextHeightManager = m_manager;
    }
  }
  // A text height of 16 with top and bottom padding of 2 each gives 16 + 8 + 4 = 28.
  int height = textHeight + 8;
  if (info != nullptr) height += info->rcTextPadding.top + info->rcTextPadding.bottom;
  return height;
}

}  // namespace zt
