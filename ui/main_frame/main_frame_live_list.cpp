// The main window's live disk list: the drives are watched (DiskWatch) on
// the window's own loop, a change seen outside reloads the list once things
// are quiet (ReloadDebounce), and the user's place is kept as by every
// reload. While an operation runs nothing reloads under it; its dialog is
// closed, with a message, when the partition or gap it is about goes.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "base/diagnostics.h"
#include "disk/disk_manager_item_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/toolkit/window/window_system.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt {

void CMainFrameWnd::StartLiveList() {
  // Without rights the list shows nothing to keep up to date.
  if (m_diskWatch != nullptr || m_bRightsMissing || GetHWND() == nullptr) return;
  std::optional<std::vector<std::string>> named = NamedDrivePaths();
  const bool drivesNamed = named.has_value();
  m_diskWatch = std::make_unique<DiskWatch>(std::move(named));
  Diag("window: live list on %s events%s",
       m_diskWatch->Source().empty() ? "no" : m_diskWatch->Source().c_str(),
       drivesNamed ? " and the named images" : "");
  for (const pollfd& p : m_diskWatch->Fds()) {
    const int fd = p.fd;
    WindowSystem::Instance().WatchFd(fd, p.events, [this, fd] { OnLiveListReadable(fd); });
  }
}

void CMainFrameWnd::StopLiveList() {
  if (m_diskWatch == nullptr) return;
  for (const pollfd& p : m_diskWatch->Fds()) WindowSystem::Instance().UnwatchFd(p.fd);
  if (GetHWND() != nullptr) WindowSystem::Instance().KillTimer(GetHWND(), kLiveListTimer);
  m_diskWatch.reset();
}

void CMainFrameWnd::OnLiveListReadable(int fd) {
  if (m_diskWatch == nullptr) return;
  // Read even while an operation runs: what waits must leave the descriptor.
  if (!m_diskWatch->Read(fd)) return;
  m_reloadDebounce.Note(WindowSystem::Instance().NowMs());
  ScheduleLiveReload();
}

void CMainFrameWnd::ScheduleLiveReload() {
  if (GetHWND() == nullptr || !m_reloadDebounce.Pending()) return;
  WindowSystem& ws = WindowSystem::Instance();
  if (m_reloadDebounce.Held()) {
    // An open dialog looks at its target once the changes have settled.
    if (m_pOpenDialog != nullptr) ws.SetTimer(GetHWND(), kLiveListTimer, ReloadDebounce::kQuietMs);
    return;
  }
  if (const std::optional<uint64_t> in = m_reloadDebounce.DueIn(ws.NowMs())) {
    ws.SetTimer(GetHWND(), kLiveListTimer, static_cast<UINT>(std::max<uint64_t>(*in, 1)));
  }
}

void CMainFrameWnd::OnLiveListTimer() {
  WindowSystem& ws = WindowSystem::Instance();
  ws.KillTimer(GetHWND(), kLiveListTimer);
  if (m_reloadDebounce.Held()) {
    if (m_pOpenDialog != nullptr) CheckOpenDialogTarget();
    return;
  }
  if (!m_reloadDebounce.Due(ws.NowMs())) {
    ScheduleLiveReload();
    return;
  }
  // A menu or a message box of the window may point at a row or a block of
  // the list: the reload waits until it is gone. A tooltip forgets the
  // controls that go.
  const std::vector<HWND> windows = ws.Windows();
  const bool otherWindow = std::any_of(windows.begin(), windows.end(), [&](HWND h) {
    const CWindowWnd* wnd = ws.WindowObject(h);
    const bool tip = wnd != nullptr && std::strcmp(wnd->GetWindowClassName(), "ToolTipWnd") == 0;
    return h != GetHWND() && ws.IsVisible(h) && !tip;
  });
  if (otherWindow) {
    ws.SetTimer(GetHWND(), kLiveListTimer, ReloadDebounce::kQuietMs);
    return;
  }
  Diag("window: the drives changed; reloading");
  ReloadDisks();
}

void CMainFrameWnd::LiveListReloaded() {
  if (m_bOperationRunning) m_bReloadedInOperation = true;
  m_reloadDebounce.Reloaded();
  if (m_diskWatch == nullptr) return;
  m_diskWatch->Rearm();
  if (GetHWND() != nullptr) WindowSystem::Instance().KillTimer(GetHWND(), kLiveListTimer);
}

void CMainFrameWnd::HoldLiveList(bool held) {
  if (held) {
    m_bOperationRunning = true;
    m_bReloadedInOperation = false;
    m_reloadDebounce.Hold(true);
    return;
  }
  m_bOperationRunning = false;
  m_reloadDebounce.Hold(false);
  if (m_bReloadedInOperation) {
    // The operation's own reload shows what it wrote; the events its
    // writes caused meanwhile are no news.
    if (m_diskWatch != nullptr) m_diskWatch->Discard();
    m_reloadDebounce.Reloaded();
    return;
  }
  ScheduleLiveReload();
}

OperationTarget CMainFrameWnd::SelectedTarget() {
  OperationTarget target;
  IPartitionManagerItemInterface* item = SelectedItem();
  IPartitionMangerInterface* manager = item != nullptr ? item->GetPartitionManager() : nullptr;
  if (manager == nullptr) return target;
  target.diskNumber = manager->GetDiskNumber();
  if (IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(target.diskNumber)) {
    target.drivePath = disk->GetDrivePath();
    target.bytesPerSector = static_cast<int32_t>(disk->GetBytesPerSector());
  }
  target.isGap = item->IsFree() != 0;
  target.startSector = item->GetStartSector();
  target.endSector = item->GetEndSector();
  return target;
}

void CMainFrameWnd::CheckOpenDialogTarget() {
  if (m_pOpenDialog == nullptr || m_dialogTarget.drivePath.empty()) return;
  WindowSystem& ws = WindowSystem::Instance();
  // A message box over the dialog is answered first; the dialog is looked
  // at again after it.
  if (ws.ModalWindow() != m_pOpenDialog->GetHWND()) {
    ws.SetTimer(GetHWND(), kLiveListTimer, ReloadDebounce::kQuietMs);
    return;
  }
  std::string gone = TargetGoneText(m_dialogTarget);
  if (gone.empty()) return;
  Diag("window: %s", gone.c_str());
  gone[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(gone[0])));
  m_dialogGoneText = gone;
  m_pOpenDialog->Close(2);
}

}  // namespace zt
