// The main window's side of an operation: the dialog, the error boxes, the
// reload, and the busy look while the apply runs on this thread.
#include <algorithm>
#include <cstdio>

#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "app/operation_request.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/message_box/message_box.h"
#include "ui/partition_dialog/pop_up_wnd.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/inspect/ui_inspector.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

namespace {

constexpr DWORD kDialogStyle = 0x96C80000;  // WS_POPUP | WS_VISIBLE | ... | WS_SYSMENU
constexpr DWORD kDialogExStyle = 0x81;      // WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW
constexpr int kErrorWidth = 300;
constexpr int kErrorHeight = 150;
constexpr int kProgressSteps = 1000;  // the progress bar's maximum in the layout
constexpr int kWaitSliceMs = 100;

}  // namespace

void CMainFrameWnd::OnOperationRequest(int32_t mode) {
  HoldLiveList(true);
  zt::OnOperationRequest(mode, *this);
  SetBusy(false);
  HoldLiveList(false);
}

IPartitionManagerItemInterface* CMainFrameWnd::SelectedItem() {
  if (m_pDiskList == nullptr) return nullptr;
  CControlUI* row = m_pDiskList->GetItemAt(m_pDiskList->GetCurSel());
  return row != nullptr ? reinterpret_cast<IPartitionManagerItemInterface*>(row->GetTag())
                        : nullptr;
}

int32_t CMainFrameWnd::RunOperationDialog(int32_t mode, const char* skinFile, int32_t width,
                                          int32_t height) {
  auto* dialog = new CPopUpWnd(m_record, &m_PaintManager);
  dialog->SetMode(mode);
  dialog->SetSkinFile(skinFile);
  if (dialog->Create(GetHWND(), "", kDialogStyle, kDialogExStyle, 0, 0, width, height) == nullptr) {
    delete dialog;
    return 2;
  }
  // The panel names the target as the window shows it, taken while the
  // selection still stands for it.
  const int disk = SelectedDiskIndex() + 1;
  auto* row = static_cast<CListTextElementUI*>(
      m_pDiskList != nullptr ? m_pDiskList->GetItemAt(m_pDiskList->GetCurSel()) : nullptr);
  const std::string partition = row != nullptr ? row->GetText(0) : std::string();
  dialog->CenterWindow();
  // The live list closes the dialog when its target goes meanwhile.
  m_dialogTarget = SelectedTarget();
  m_dialogGoneText.clear();
  m_pOpenDialog = dialog;
  const UINT result = dialog->ShowModal();
  m_pOpenDialog = nullptr;
  if (!m_dialogGoneText.empty()) {
    ShowError(mode == kOperationCreate ? kCreateCaption : kFormatCaption, m_dialogGoneText);
    m_dialogGoneText.clear();
    return 2;
  }
  // The dialog deleted itself; on OK the record holds its choices. The
  // apply runs next, on this thread: show that the window is busy.
  if (result == 1) {
    m_progress = ProgressState{};
    m_progress.title = ProgressTitle(mode, disk, partition, m_record.m_strFileSystem);
    m_nBusyMode = mode;
    m_nProgressStartMs = 0;
    SetBusy(true);
  }
  return static_cast<int32_t>(result);
}

void CMainFrameWnd::ShowError(const std::string& caption, const std::string& text) {
  const bool wasBusy = m_bBusy;
  SetBusy(false);
  auto* box = new CMessageBox;
  box->GetPaintManager().UseParentResource(&m_PaintManager);
  box->Show(GetHWND(), CMessageBox::kError, caption.empty() ? nullptr : caption.c_str(),
            text.c_str(), kErrorWidth, kErrorHeight);
  if (wasBusy) SetBusy(true);
}

FormatProgress CMainFrameWnd::FormatProgressCallback() {
  return [this](uint64_t done, uint64_t total) { ShowProgress(done, total); };
}

FormatPhaseReport CMainFrameWnd::FormatPhaseCallback() {
  return [this](FormatPhase phase) {
    m_progress.phaseReported = true;
    ShowStep(StepOfPhase(phase));
  };
}

void CMainFrameWnd::WritingPartitionTable() { ShowStep(ProgressStep::kWritingTable); }

void CMainFrameWnd::ShowStep(ProgressStep step) {
  if (!m_bBusy) SetBusy(true);
  m_progress.step = step;
  ShowProgressState();
}

void CMainFrameWnd::Wait(int milliseconds) {
  // The fixed wait after a create: sleep in slices and keep the window
  // painted (a window manager that exposes it meanwhile gets its pixels).
  if (m_bBusy) {
    m_progress.step = ProgressStep::kSettling;
    ShowProgressState();
  }
  for (int left = milliseconds; left > 0; left -= kWaitSliceMs) {
    Repaint();
    IApplyReporter::Wait(std::min(left, kWaitSliceMs));
  }
  Repaint();
}

void CMainFrameWnd::WaitUntil(int milliseconds, const std::function<bool()>& settled) {
  // The settle time after a create, in slices with the window painted
  // between them; it ends as soon as the condition holds.
  if (m_bBusy) {
    m_progress.step = ProgressStep::kSettling;
    ShowProgressState();
  }
  for (int left = milliseconds; left > 0 && !settled(); left -= kWaitSliceMs) {
    Repaint();
    IApplyReporter::WaitUntil(std::min(left, kWaitSliceMs), settled);
  }
  Repaint();
}

void CMainFrameWnd::SetBusy(bool busy) {
  if (busy == m_bBusy) return;
  m_bBusy = busy;
  m_nLastProgress = -1;
  m_lastProgressText.clear();
  SetCursorShape(busy ? CursorShape::kWait : CursorShape::kArrow);
  // The panel takes the note's place while the operation runs.
  CControlUI* panel = m_PaintManager.FindControl("progresspanel");
  if (panel != nullptr) panel->SetVisible(busy);
  if (m_pNote != nullptr) m_pNote->SetVisible(!busy);
  if (busy) {
    ShowProgressState();
    return;
  }
  if (auto* bar = static_cast<CProgressUI*>(m_PaintManager.FindControl("formatprogress"))) {
    bar->SetValue(0);
  }
  if (CControlUI* label = m_PaintManager.FindControl("progresstext")) label->SetText("");
  Repaint();
  // What the user did while the window was busy was not for the state it
  // is in now: it is refused, not played back.
  DiscardQueuedInput();
}

void CMainFrameWnd::ShowProgress(uint64_t done, uint64_t total) {
  if (!m_bBusy) SetBusy(true);
  const uint64_t now = WindowSystem::Instance().NowMs();
  if (m_nProgressStartMs == 0) m_nProgressStartMs = now == 0 ? 1 : now;
  m_progress.done = done;
  m_progress.total = total;
  m_progress.elapsedMs = now > m_nProgressStartMs ? now - m_nProgressStartMs : 0;
  // A formatter that tells its phases sets the step itself. For one that
  // does not: after its last write a format flushes the volume and a
  // create writes the partition table.
  if (m_progress.phaseReported) {
    ShowProgressState();
    return;
  }
  m_progress.step = total > 0 && done >= total
                        ? (m_nBusyMode == kOperationCreate ? ProgressStep::kWritingTable
                                                           : ProgressStep::kFlushing)
                        : ProgressStep::kWritingFileSystem;
  ShowProgressState();
}

void CMainFrameWnd::ShowProgressState() {
  const uint64_t total = m_progress.total;
  const int step =
      total == 0
          ? 0
          : static_cast<int>(std::min<uint64_t>(m_progress.done, total) * kProgressSteps / total);
  const std::string text = ProgressText(m_progress);
  // Repaint only when the bar moves a visible step or the words change.
  if (step == m_nLastProgress && text == m_lastProgressText) return;
  m_nLastProgress = step;
  m_lastProgressText = text;
  if (auto* bar = static_cast<CProgressUI*>(m_PaintManager.FindControl("formatprogress"))) {
    bar->SetValue(step);
  }
  if (CControlUI* label = m_PaintManager.FindControl("progresstext")) label->SetText(text);
  Repaint();
}

void CMainFrameWnd::Repaint() {
  // The apply holds this thread, so the window is painted on the spot; input
  // waits until the operation is over, and is then dropped (SetBusy).
  if (!IsWindow(GetHWND())) return;
  SendMessageA(WM_PAINT, 0, 0);
  // A watcher of the window (ZT_UI_DUMP) sees the busy window too.
  inspect::OnLoopIdle();
}

}  // namespace zt
