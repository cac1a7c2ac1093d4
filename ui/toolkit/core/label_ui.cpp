#include "ui/toolkit/core/label_ui.h"

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

CLabelUI::CLabelUI() = default;

std::string_view CLabelUI::GetClass() const { return "LabelUI"; }

void* CLabelUI::GetInterface(std::string_view name) {
  if (name == "Label") return static_cast<CLabelUI*>(this);
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}
UINT CLabelUI::GetTextStyle() const { return m_uTextStyle; }
void CLabelUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}
DWORD CLabelUI::GetTextColor() const { return m_dwTextColor; }
void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}
DWORD CLabelUI::GetDisabledTextColor() const { return m_dwDisabledTextColor; }
void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}
int CLabelUI::GetFont() const { return m_iFont; }
RECT CLabelUI::GetTextPadding() const { return m_rcTextPadding; }
void CLabelUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  Invalidate();
}
bool CLabelUI::IsShowHtml() const { return m_bShowHtml; }
void CLabelUI::SetShowHtml(bool showHtml) {
  if (m_bShowHtml == showHtml) return;
  m_bShowHtml = showHtml;
  Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE sz = m_cxyFixed;
  if (m_bAutoCalcWidth && sz.cx == 0) {
    SIZE text = CRenderEngine::MeasureText(m_pManager, m_sText, m_iFont, m_bShowHtml);
    sz.cx = text.cx + m_rcTextPadding.left + m_rcTextPadding.right;
  }
  (void)available;
  return sz;
}

void CLabelUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "align") {
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value.find("center") != std::string_view::npos) m_uTextStyle |= DT_CENTER;
    if (value.find("right") != std::string_view::npos) m_uTextStyle |= DT_RIGHT;
    // Vertical words are accepted here too.
    if (value.find("top") != std::string_view::npos) m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (value.find("bottom") != std::string_view::npos)
      m_uTextStyle = (m_uTextStyle & ~DT_VCENTER) | DT_BOTTOM;
    if (value.find("vcenter") != std::string_view::npos)
      m_uTextStyle = (m_uTextStyle & ~DT_BOTTOM) | DT_VCENTER;
    Invalidate();
  } else if (name == "valign") {
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (value == "vcenter" || value == "center") m_uTextStyle |= DT_VCENTER;
    if (value == "bottom") m_uTextStyle |= DT_BOTTOM;
    Invalidate();
  } else if (name == "endellipsis") {
    if (ParseBool(value))
      m_uTextStyle |= DT_END_ELLIPSIS;
    else
      m_uTextStyle &= ~DT_END_ELLIPSIS;
  } else if (name == "multiline" || name == "wordbreak") {
    if (ParseBool(value))
      m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
    else
      m_uTextStyle = (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
  } else if (name == "font") {
    SetFont(ParseInt(value));
  } else if (name == "textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == "disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (name == "textpadding") {
    SetTextPadding(ParseRect(value));
  } else if (name == "showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (name == "autocalcwidth") {
    m_bAutoCalcWidth = ParseBool(value);
    NeedParentUpdate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::PaintText(CRenderContext& ctx) {
  m_links.clear();
  if (m_sText.empty()) return;
  DWORD color = m_dwTextColor;
  if (!IsEnabled()) {
    color = m_dwDisabledTextColor;
    if (color == 0 && m_pManager) color = m_pManager->GetDefaultDisabledColor();
  }
  if (color == 0 && m_pManager) color = m_pManager->GetDefaultFontColor();
  RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
          m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  if (m_bShowHtml)
    CRenderEngine::DrawHtmlText(ctx, m_pManager, rc, m_sText, color, &m_links, m_iFont,
                                m_uTextStyle, m_iHotLink);
  else
    CRenderEngine::DrawText(ctx, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
}

}  // namespace zt
