#include "ui/message_box/message_box.h"

namespace zt {

namespace {

// Style of the box's window: a captioned pop-up, whose system caption the
// window base removes when the window is built.
constexpr DWORD kBoxStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;

}  // namespace

const char* CMessageBox::SkinFileForKind(int kind) {
  switch (kind) {
    case kConfirm:
      return "MessageBox/Confirm.xml";
    case kInform:
      return "MessageBox/Inform.xml";
    default:
      return "MessageBox/Error.xml";
  }
}

const char* CMessageBox::DefaultCaptionForKind(int kind) {
  switch (kind) {
    case kConfirm:
      return "Confirm Message";
    case kInform:
      return "Inform Message";
    default:
      return "Error Message";
  }
}

UINT CMessageBox::Show(HWND parent, int kind, const char* caption, const char* text, int width,
                       int height) {
  m_strSkinFile = SkinFileForKind(kind);
  if (caption == nullptr) caption = DefaultCaptionForKind(kind);
  // A window that fails while it is being built has had its final message
  // (and so deleted this object); one that never existed has not.
  bool finalMessageRan = false;
  m_pFinalMessageRan = &finalMessageRan;
  if (Create(parent, "", kBoxStyle, kBoxExStyle, 0, 0, width, height) == nullptr) {
    if (!finalMessageRan) delete this;
    return 0;
  }
  SetTitle(caption);
  SetMessage(text);
  CenterWindow();
  const UINT result = ShowModal();
  // A quit message ends the loop early and leaves the box open: it must not
  // report to this call's flag any more when it goes later.
  if (!finalMessageRan) m_pFinalMessageRan = nullptr;
  return result;
}

void CMessageBox::SetTitle(const char* caption) {
  if (CControlUI* title = m_PaintManager.FindControl("title")) {
    title->SetText(caption != nullptr ? caption : "");
  }
}

void CMessageBox::SetMessage(const char* text) {
  if (CControlUI* message = m_PaintManager.FindControl("message")) {
    message->SetText(text != nullptr ? text : "");
  }
}

const char* CMessageBox::GetWindowClassName() const { return "UIMessageBox"; }

UINT CMessageBox::GetClassStyle() const {
  return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
}

void CMessageBox::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  if (m_pFinalMessageRan != nullptr) *m_pFinalMessageRan = true;
  delete this;
}

std::string CMessageBox::GetSkinFolder() { return CPaintManagerUI::GetInstancePath() + "Skin/"; }

std::string CMessageBox::GetSkinFile() { return m_strSkinFile; }

void CMessageBox::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || msg.pSender == nullptr) return;
  const std::string name = msg.pSender->GetName();
  if (name == "closebtn" || name == "cancelbtn") {
    Close(kResultCancel);
  } else if (name == "okbtn") {
    Close(kResultOk);
  }
}

}  // namespace zt
