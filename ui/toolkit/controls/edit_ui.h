// CEditUI: a one-line text field drawn by the toolkit. It takes the
// keyboard focus when clicked, shows a caret, and edits its text with typed
// characters, Backspace, Delete, Left, Right, Home and End. A selection runs
// from an anchor to the caret: Shift with the caret keys or a mouse drag
// extends it, Ctrl+A and a double click select everything, and so does
// taking the focus from the keyboard; typing replaces it; Ctrl+C, Ctrl+X and
// Ctrl+V (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste
// through the clipboard, a paste going through the same filters as typing.
// Every change of the text sends "textchanged"; losing the focus sends
// "killfocus"; Return sends "return". The text is UTF-8 and the caret and
// the anchor always sit on character boundaries.
#pragma once

#include <algorithm>
#include <string>

#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/gfx/state_images.h"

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
  void SetCaretPos(size_t pos);                   // and no selection
  // The selection as byte offsets, start <= end (equal: none); SetSel puts
  // the anchor at `anchor` and the caret at `caret`.
  size_t GetSelStart() const { return std::min(m_anchor, m_caret); }
  size_t GetSelEnd() const { return std::max(m_anchor, m_caret); }
  std::string GetSelText() const;
  void SetSel(size_t anchor, size_t caret);
  void SelectAll();
  // Replaces the selection (or inserts at the caret) with what typing
  // `text` would give; sends "textchanged" when the text changed.
  void ReplaceSel(std::string_view text);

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
  // Removes the selection; false when there is none.
  bool EraseSelection();
  // Moves the caret; with `extend` the anchor stays, else it follows.
  void MoveCaret(size_t pos, bool extend);
  // The character boundary nearest to a window x coordinate.
  size_t HitTest(int x) const;
  bool OnEditKey(unsigned int key);

  UINT m_buttonState = 0;
  unsigned int m_maxChar = 255;
  bool m_readOnly = false;
  bool m_passwordMode = false;
  bool m_numberOnly = false;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  bool m_dragging = false;
  bool m_batch = false;  // inside ReplaceSel: one notification at its end
  DWORD m_editbkColor = 0;
  CStateImages m_images{ImageState::kNormal, ImageState::kHot, ImageState::kFocused,
                        ImageState::kDisabled};
};

}  // namespace zt
