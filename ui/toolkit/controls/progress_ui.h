// CProgressUI: a label that shows a value between a minimum and a maximum as
// the filled part of its rectangle: the "foreimage" is drawn over the share
// of the width (horizontal) or height (vertical, filling from the bottom)
// that the value takes; the background ("bkimage", "bkcolor") shows the
// rest. A maximum not above the minimum paints as minimum + 1.
#pragma once

#include "ui/toolkit/core/label_ui.h"

namespace zt {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();

  std::string_view GetClass() const override;  // "ProgressUI"
  void* GetInterface(std::string_view name) override;

  bool IsHorizontal() const;
  void SetHorizontal(bool horizontal = true);
  bool IsStretchForeImage() const;
  void SetStretchForeImage(bool stretch = true);
  int GetMinValue() const;
  void SetMinValue(int min);
  int GetMaxValue() const;
  void SetMaxValue(int max);
  int GetValue() const;
  void SetValue(int value);
  std::string GetForeImage() const;
  void SetForeImage(std::string_view image);

  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;

 protected:
  // The filled part in control-relative coordinates.
  RECT ForeRect() const;

  bool m_horizontal = true;
  bool m_stretchForeImage = true;
  int m_min = 0;
  int m_max = 100;
  int m_value = 0;
  std::string m_foreImage;
};

}  // namespace zt
