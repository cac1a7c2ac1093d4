// CSliderUI: a progress bar with a thumb the user drags, clicks or wheels to
// set the value. The thumb ("thumbimage", "thumbhotimage",
// "thumbpushedimage", size "thumbsize") sits at the value's place along the
// track; the fore image fills up to it. "valuechanged" is sent when the
// button is released and after each wheel step, never while dragging.
#pragma once

#include "ui/toolkit/controls/progress_ui.h"

namespace zt {

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();

  std::string_view GetClass() const override;  // "SliderUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;
  void SetEnabled(bool enabled = true) override;

  int GetChangeStep() const;
  void SetChangeStep(int step);  // the wheel's step ("step")
  SIZE GetThumbSize() const;
  void SetThumbSize(SIZE size);
  // In client coordinates.
  RECT GetThumbRect() const;
  std::string GetThumbImage() const;
  void SetThumbImage(std::string_view image);
  std::string GetThumbHotImage() const;
  void SetThumbHotImage(std::string_view image);
  std::string GetThumbPushedImage() const;
  void SetThumbPushedImage(std::string_view image);

  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;

 protected:
  // The value a pointer at `pt` stands for, within the range.
  int ValueFromPoint(POINT pt) const;

  UINT m_buttonState = 0;
  int m_step = 1;
  SIZE m_thumbSize{10, 10};
  std::string m_thumbImage;
  std::string m_thumbHotImage;
  std::string m_thumbPushedImage;
};

}  // namespace zt
