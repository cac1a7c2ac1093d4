// CLabelUI: a control that shows one text, plain or with inline markup
// ("showhtml"), in a font of the layout, aligned inside its rectangle less
// the text padding. Single line and vertically centred unless the layout
// asks otherwise. Links of marked-up text are kept as hit regions.
#pragma once

#include <vector>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();

  std::string_view GetClass() const override;  // "LabelUI"
  void* GetInterface(std::string_view name) override;

  void SetTextStyle(UINT style);  // DT_* flags
  UINT GetTextStyle() const;
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const;
  void SetDisabledTextColor(DWORD color);
  DWORD GetDisabledTextColor() const;
  void SetFont(int index);  // index of the layout's Font list; -1 default
  int GetFont() const;
  RECT GetTextPadding() const;
  void SetTextPadding(RECT padding);
  bool IsShowHtml() const;
  void SetShowHtml(bool showHtml = true);

  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintText(CRenderContext& ctx) override;

  // Links found by the last paint, in client coordinates.
  const std::vector<TLinkRegion>& GetLinks() const { return m_links; }

 protected:
  DWORD m_textColor = 0;
  DWORD m_disabledTextColor = 0;
  int m_font = -1;
  UINT m_textStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_textPadding;
  bool m_showHtml = false;
  bool m_autoCalcWidth = false;
  std::vector<TLinkRegion> m_links;
  int m_hotLink = -1;
};

}  // namespace zt
