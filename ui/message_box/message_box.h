// CMessageBox: the program's only message box. It shows a caption and one
// text with an OK button (and, in its confirm form, a Cancel button) and runs
// modally over its owner. A box is created on the heap by its caller, shows
// exactly one message and deletes itself after its window's last message, so
// the caller never deletes it and must not touch it after Show returns.
#pragma once

#include <string>

#include "ui/window_impl_base.h"

namespace zt {

class CMessageBox : public WindowImplBase {
 public:
  // Message kinds; every other value is shown as an error.
  enum Kind : int { kError = 0, kConfirm = 1, kInform = 2 };

  // Results of Show.
  static constexpr UINT kResultOk = 1;      // OK, or Escape
  static constexpr UINT kResultCancel = 2;  // Cancel or the close button

  CMessageBox() = default;
  ~CMessageBox() override = default;

  // The layout file and the caption shown when none is given, by kind.
  static const char* SkinFileForKind(int kind);
  static const char* DefaultCaptionForKind(int kind);

  // Creates the box over `parent` (may be null: no owner), puts the caption
  // (the kind's default when null) and the text in, centres it on the owner
  // and runs it modally. Returns the value the box closed with; the object
  // is gone when this returns. A quit message posted meanwhile ends the
  // loop early (returning 0) and leaves the box open; it still deletes
  // itself when its window goes.
  UINT Show(HWND parent, int kind, const char* caption, const char* text, int width, int height);

  // The caption and the text; nothing when the layout lacks the control.
  void SetTitle(const char* caption);
  void SetMessage(const char* text);
  // Grows the open box until its message shows whole: the text wraps at
  // the box's width, then the box grows taller, and once it is as tall as
  // the work area, wider; never past the work area. A box whose text fits
  // keeps the size its opener gave.
  void FitMessage();

  const char* GetWindowClassName() const override;  // "UIMessageBox"
  UINT GetClassStyle() const override;  // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS
  void OnFinalMessage(HWND hWnd) override;
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  void Notify(TNotifyUI& msg) override;

 private:
  // "MessageBox.xml" until Show picks the kind's layout.
  std::string m_strSkinFile = "MessageBox.xml";
  // Set by Show for as long as it runs: tells it that the window is gone.
  bool* m_pFinalMessageRan = nullptr;
};

}  // namespace zt
