/*
 * Turns layout attributes into text flags, colours, font and padding, and paints the text from
 * them. Setters store a value and ask for a repaint; SetAttribute parses strings, mostly forwards
 * to those setters, and passes names it does not know to the base control. Painting resolves unset
 * colours through the manager and refills the link regions, so these describe the latest paint.
 */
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
  m_textStyle = style;
  Invalidate();
}
UINT CLabelUI::GetTextStyle() const { return m_textStyle; }
void CLabelUI::SetTextColor(DWORD color) {
  m_textColor = color;
  Invalidate();
}
DWORD CLabelUI::GetTextColor() const { return m_textColor; }
void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_disabledTextColor = color;
  Invalidate();
}
DWORD CLabelUI::GetDisabledTextColor() const { return m_disabledTextColor; }
void CLabelUI::SetFont(int index) {
  m_font = index;
  Invalidate();
}
int CLabelUI::GetFont() const { return m_font; }
RECT CLabelUI::GetTextPadding() const { return m_textPadding; }
void CLabelUI::SetTextPadding(RECT padding) {
  m_textPadding = padding;
  Invalidate();
}
bool CLabelUI::IsShowHtml() const { return m_showHtml; }
void CLabelUI::SetShowHtml(bool showHtml) {
  if (m_showHtml == showHtml) return;
  m_showHtml = showHtml;
  Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE sz = m_fixedSize;
  // A fixed width wins over measuring; zero stands for not fixed.
  if (m_autoCalcWidth && sz.cx == 0) {
    SIZE text = CRenderEngine::MeasureText(m_manager, m_text, m_font, m_showHtml);
    // Text 40 wide with left padding 3 and right padding 5 asks for 48, so the padding PaintText
    // takes off leaves the text its full width.
    sz.cx = text.cx + m_textPadding.left + m_textPadding.right;
  }
  (void)available;
  return sz;
}

void CLabelUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "align") {
    m_textStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value.find("center") != std::string_view::npos) m_textStyle |= DT_CENTER;
    if (value.find("right") != std::string_view::npos) m_textStyle |= DT_RIGHT;
    // Vertical words are accepted here too.
    if (value.find("top") != std::string_view::npos) m_textStyle &= ~(DT_VCENTER | DT_BOTTOM);
    // The two vertical flags exclude each other: "bottom" on the default style swaps DT_VCENTER
    // for DT_BOTTOM.
    if (value.find("bottom") != std::string_view::npos)
      m_textStyle = (m_textStyle & ~DT_VCENTER) | DT_BOTTOM;
    if (value.find("vcenter") != std::string_view::npos)
      m_textStyle = (m_textStyle & ~DT_BOTTOM) | DT_VCENTER;
    Invalidate();
  } else if (name == "valign") {
    // Here the whole value is compared, so "top" or an unknown word leaves both flags clear.
    m_textStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (value == "vcenter" || value == "center") m_textStyle |= DT_VCENTER;
    if (value == "bottom") m_textStyle |= DT_BOTTOM;
    Invalidate();
  } else if (name == "endellipsis") {
    if (ParseBool(value))
      m_textStyle |= DT_END_ELLIPSIS;
    else
      m_textStyle &= ~DT_END_ELLIPSIS;
  } else if (name == "multiline" || name == "wordbreak") {
    // Single line and word break are switched as a pair, so that the style does not carry both.
    if (ParseBool(value))
      m_textStyle = (m_textStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
    else
      m_textStyle = (m_textStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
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
    m_autoCalcWidth = ParseBool(value);
    // The flag changes the estimated width, so the parent has to lay out again; a repaint would
    // not do.
    NeedParentUpdate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::PaintText(CRenderContext& ctx) {
  // Cleared ahead of the empty-text return, or a label whose text was removed would keep its old
  // links.
  m_links.clear();
  if (m_text.empty()) return;
  DWORD color = m_textColor;
  if (!IsEnabled()) {
    color = m_disabledTextColor;
    // Zero means no colour set. A disabled label tries its own disabled colour, then the manager's
    // disabled default, and if that is zero too, the default font colour below.
    if (color == 0 && m_manager) color = m_manager->GetDefaultDisabledColor();
  }
  if (color == 0 && m_manager) color = m_manager->GetDefaultFontColor();
  RECT rc{m_itemRect.left + m_textPadding.left, m_itemRect.top + m_textPadding.top,
          m_itemRect.right - m_textPadding.right, m_itemRect.bottom - m_textPadding.bottom};
  if (m_showHtml)
    CRenderEngine::DrawHtmlText(ctx, m_manager, rc, m_text, color, &m_links, m_font, m_textStyle,
                                m_hotLink);
  else
    CRenderEngine::DrawText(ctx, m_manager, rc, m_text, color, m_font, m_textStyle);
}

}  // namespace zt
