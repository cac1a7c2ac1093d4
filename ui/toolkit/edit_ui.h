// CEditUI: a one-line text field drawn by the toolkit. It takes the
// keyboard focus when clicked, shows a caret, and edits its text with typed
// characters, Backspace, Delete, Left, Right, Home and End. Every change of
// the text sends "textchanged"; losing the focus sends "killfocus"; Return
// sends "return". The text is UTF-8 and the caret always sits on a
// character boundary.
#pragma once

#include "ui/toolkit/label_ui.h"
#include "ui/toolkit/state_images.h"

namespace zt {

class CEditUI : public CLabelUI {
 public:
  CEditUI();

  std::string_view GetClass() const override;  // "EditUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;

  void SetText(std::string_view text) override;  // caret to the end; no notification
  void SetEnabled(bool enabled = true) override;
  void SetMaxChar(unsigned int max);  // in characters; 0 = no limit
  unsigned int GetMaxChar() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  void SetPasswordMode(bool password);
  bool IsPasswordMode() const;
  void SetNumberOnly(bool numberOnly);  // only the digits 0-9 are accepted
  bool IsNumberOnly() const;
  size_t GetCaretPos() const { return m_caret; }  // byte offset into the text
  void SetCaretPos(size_t pos);

  std::string GetNormalImage() const;
  void SetNormalImage(std::string_view image);
  std::string GetHotImage() const;
  void SetHotImage(std::string_view image);
  std::string GetFocusedImage() const;
  void SetFocusedImage(std::string_view image);
  std::string GetDisabledImage() const;
  void SetDisabledImage(std::string_view image);
  void SetNativeEditBkColor(DWORD color);
  DWORD GetNativeEditBkColor() const;

  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;
  void PaintText(CRenderContext& ctx) override;

 protected:
  void InsertCodePoint(unsigned int cp);
  void NotifyChanged();

  UINT m_uButtonState = 0;
  unsigned int m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  bool m_bNumberOnly = false;
  size_t m_caret = 0;
  DWORD m_dwEditbkColor = 0;
  CStateImages m_images{ImageState::kNormal, ImageState::kHot, ImageState::kFocused,
                        ImageState::kDisabled};
};

}  // namespace zt
