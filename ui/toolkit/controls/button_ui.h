// CButtonUI: a label that can be pressed. It tracks the hot (hover) and
// pushed states, draws the matching image of the layout ("normalimage",
// "hotimage", "pushedimage", "focusedimage", "disabledimage") and a
// "foreimage" above it, and sends "click" when the left button is released
// over it after being pressed on it.
#pragma once

#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/gfx/state_images.h"

namespace zt {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();

  std::string_view GetClass() const override;  // "ButtonUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;

  bool Activate() override;  // sends "click"
  void SetEnabled(bool enabled = true) override;

  std::string GetNormalImage() const;
  void SetNormalImage(std::string_view image);
  std::string GetHotImage() const;
  void SetHotImage(std::string_view image);
  std::string GetPushedImage() const;
  void SetPushedImage(std::string_view image);
  std::string GetFocusedImage() const;
  void SetFocusedImage(std::string_view image);
  std::string GetDisabledImage() const;
  void SetDisabledImage(std::string_view image);
  std::string GetForeImage() const;
  void SetForeImage(std::string_view image);
  void SetHotTextColor(DWORD color);
  DWORD GetHotTextColor() const;
  void SetPushedTextColor(DWORD color);
  DWORD GetPushedTextColor() const;
  void SetFocusedTextColor(DWORD color);
  DWORD GetFocusedTextColor() const;
  UINT GetButtonState() const { return m_buttonState; }

  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintText(CRenderContext& ctx) override;
  void PaintStatusImage(CRenderContext& ctx) override;

 protected:
  UINT m_buttonState = 0;
  DWORD m_hotTextColor = 0;
  DWORD m_pushedTextColor = 0;
  DWORD m_focusedTextColor = 0;
  DWORD m_hotBkColor = 0;
  CStateImages m_images{ImageState::kNormal, ImageState::kHot, ImageState::kPushed,
                        ImageState::kFocused, ImageState::kDisabled};
  std::string m_foreImage;
  std::string m_hotForeImage;
};

}  // namespace zt
