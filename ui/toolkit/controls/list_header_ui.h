// The header of a list: CListHeaderUI lays its items out left to right, and
// each CListHeaderItemUI is one column: its rectangle is the column the rows
// draw their texts in. A header item shows a caption, highlights while hot or
// pressed, sends "headerclick" when clicked, and, when "dragable", changes
// its width by a drag on its separator at the right edge.
#pragma once

#include "ui/toolkit/core/horizontal_layout_ui.h"
#include "ui/toolkit/gfx/state_images.h"

namespace zt {

class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  std::string_view GetClass() const override;  // "ListHeaderUI"
  void* GetInterface(std::string_view name) override;
  // The fixed height, else the tallest item's (24 pixels without items).
  SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CControlUI {
 public:
  CListHeaderItemUI();

  std::string_view GetClass() const override;  // "ListHeaderItemUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;

  void SetTextStyle(UINT style);
  void SetTextColor(DWORD color);
  void SetFont(int index);
  void SetShowHtml(bool show);
  void SetDragable(bool dragable);
  bool IsDragable() const { return m_dragable; }
  void SetSepWidth(int width);
  int GetSepWidth() const { return m_sepWidth; }
  void SetNormalImage(std::string_view image) { m_images.Set(ImageState::kNormal, image); }
  void SetHotImage(std::string_view image) { m_images.Set(ImageState::kHot, image); }
  void SetPushedImage(std::string_view image) { m_images.Set(ImageState::kPushed, image); }
  void SetSepImage(std::string_view image) { m_sepImage = image; }

  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;
  void PaintText(CRenderContext& ctx) override;

 private:
  // The separator strip at the right edge that a drag resizes by.
  RECT GetThumbRect() const;

  bool m_dragable = true;
  UINT m_buttonState = 0;
  int m_sepWidth = 4;
  DWORD m_textColor = 0;
  int m_font = -1;
  UINT m_textStyle;
  RECT m_textPadding;
  bool m_showHtml = false;
  CStateImages m_images{ImageState::kNormal, ImageState::kHot, ImageState::kPushed};
  std::string m_sepImage;
  POINT m_lastMousePos;
};

}  // namespace zt
