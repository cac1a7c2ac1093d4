#include "ui/message_box/message_box.h"

#include <algorithm>
#include <string>

#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/gfx/render_engine.h"
#include "ui/toolkit/window/window_api.h"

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
  FitMessage();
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

void CMessageBox::FitMessage() {
  auto* message =
      static_cast<CLabelUI*>(m_PaintManager.FindControl("message") != nullptr
                                 ? m_PaintManager.FindControl("message")->GetInterface("Label")
                                 : nullptr);
  if (message == nullptr || message->GetText().empty()) return;
  const HWND hwnd = GetHWND();
  RECT box{};
  GetWindowRect(hwnd, &box);
  const RECT work = GetMonitorWorkArea(GetParent(hwnd));
  // The box's parts other than the message's text keep their size; only
  // the text's share of the box grows.
  m_PaintManager.UpdateLayout();
  const RECT pos = message->GetPos();
  const RECT pad = message->GetTextPadding();
  const int chromeX = box.Width() - (pos.right - pos.left) + pad.left + pad.right;
  const int chromeY = box.Height() - (pos.bottom - pos.top) + pad.top + pad.bottom;
  int width = box.Width();
  int height = box.Height();
  const std::string text = message->GetText();
  for (;;) {
    const int textWidth = std::max(1, width - chromeX);
    const SIZE need = CRenderEngine::MeasureText(&m_PaintManager, text, message->GetFont(),
                                                 message->IsShowHtml(), textWidth);
    // A word longer than the line (a device path) needs the width itself.
    if (need.cx > textWidth && width < work.Width()) {
      width = std::min<int>(work.Width(), need.cx + chromeX);
      continue;
    }
    height = std::max(height, std::min<int>(work.Height(), need.cy + chromeY));
    if (need.cy + chromeY <= height || width >= work.Width()) break;
    // As tall as it may be and still short: wider, a step at a time.
    width = std::min<int>(work.Width(), width + width / 4);
  }
  if (width == box.Width() && height == box.Height()) return;
  MoveWindow(hwnd, box.left, box.top, width, height, true);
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
