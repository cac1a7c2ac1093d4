// CMainFrameWnd: the program's main window over "skin.xml". It shows every
// usable disk with its partitions and gaps in the disk list, the same disks
// as blocks in the disk bar ("diskinfo"), and the operations the selected
// row offers in the operations list; it turns clicks, double clicks and
// right clicks into operation requests, reloads and window commands, and
// runs each request: dialog, apply, reload.
//
// Row i of the disk list and block i of the disk bar stand for the same
// item; each partition or gap row keeps its item in its tag and its kind
// ("unallocated", "allocated", "boot", "system") in its user data. Every
// pointer into the disk model, the record's item among them, is dead after
// ReloadDisks. The window is created on the heap, deletes itself after its
// last message, and its destructor ends the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/disk_watch.h"
#include "app/operation_record.h"
#include "app/operation_request.h"
#include "app/operation_target_check.h"
#include "app/reload_debounce.h"
#include "ui/controls/list_ex_ui.h"
#include "ui/main_frame/progress_text.h"
#include "ui/main_frame/row_place.h"
#include "ui/menu/operation_request_sink.h"
#include "ui/window_impl_base.h"

namespace zt {

class CButtonUI;
class CDiskListUI;
class CHorizontalLayoutOptionUI;
class CListUI;
class IDiskManagerItemInterface;
class COperationListUI;
class CLabelUI;
class CProgressUI;
class IPartitionManagerItemInterface;
struct PartitionBlockSpec;

class CMainFrameWnd : public WindowImplBase,
                      public IOperationRequestSink,
                      public IOperationRequestHost {
 public:
  CMainFrameWnd();
  ~CMainFrameWnd() override;  // posts the quit message

  // WindowImplBase.
  const char* GetWindowClassName() const override;  // "ZelvaranFormatter"
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;  // "skin.xml"
  void Init() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  // The window's keys before any control sees them: F5 reloads, Return
  // opens the selected row's operation, the Menu key and Shift+F10 open its
  // context menu, and Up/Down with the focus nowhere start in the disk list.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnFinalMessage(HWND hWnd) override;
  CControlUI* CreateControl(const char* pstrClass) override;
  void Notify(TNotifyUI& msg) override;

  // The views.
  void FillDiskList();
  void FillOperationList();
  void ReloadDisks() override;

  // Operation requests (posted, handled by OnOperationRequest).
  void PostOperationRequest(int mode) override;
  void OnOperationRequest(int32_t mode);

  // IOperationRequestHost: the record, the selection, the dialog, messages.
  IPartitionManagerItemInterface* SelectedItem() override;
  int32_t RunOperationDialog(int32_t mode, const char* skinFile, int32_t width,
                             int32_t height) override;
  OperationRecord& Record() override { return m_record; }
  void ShowError(const std::string& caption, const std::string& text) override;
  FormatProgress FormatProgressCallback() override;
  FormatPhaseReport FormatPhaseCallback() override;
  void WritingPartitionTable() override;
  void Wait(int milliseconds) override;
  void WaitUntil(int milliseconds, const std::function<bool()>& settled) override;

  // Without administrator rights on the machine's disks the window lists
  // nothing and shows the rights text instead; set before the window is
  // created.
  void SetRightsMissing(bool missing) { m_bRightsMissing = missing; }
  // Whether the object deletes itself after its last message and ends the
  // loop (default yes); headless tests keep it.
  void SetOwnsItself(bool owns) { m_bOwnsItself = owns; }

  // Keeps the disk list live (main_frame_live_list.cpp): the drives are
  // watched and the list reloads after changes made outside. The program
  // turns it on once the window exists.
  void StartLiveList();

  CDiskListUI* GetDiskList() const { return m_pDiskList; }
  COperationListUI* GetOperationList() const { return m_pOperationList; }

 private:
  void OnClick(CControlUI* sender);
  void OnItemClick(CControlUI* sender);
  void OnItemActivate(CControlUI* sender);
  void OnContextMenu(TNotifyUI& msg);
  // Opens the context menu of the selected row at `pt` (client
  // coordinates) for `owner`; nothing for a row that offers no operation.
  void ShowRowMenu(CControlUI* owner, POINT pt);
  bool OnWindowKey(WPARAM key);
  void OnMenuBarDropDown(CControlUI* sender);
  std::string SelectedUserData() const;
  // Busy look while an operation runs: wait cursor, progress panel.
  void SetBusy(bool busy);
  void ShowProgress(uint64_t done, uint64_t total);
  void ShowStep(ProgressStep step);
  void Repaint();
  // The note names the table problem of the selected row's disk, if any.
  void ShowTableProblemOfSelection();
  // Scrolls the disk bar to the block of the selected row's disk.
  void ShowSelectedDiskInBar();
  // The position (from 0) of the selected row's disk among the disks; -1
  // without a selection.
  int SelectedDiskIndex() const;
  // Puts the progress state into the panel (text, bar) and paints it.
  void ShowProgressState();
  // The steps of FillDiskList. Empties the disk list and the disk bar.
  void ClearDiskViews();
  // Shows the rights text when the rights are missing, else hides it.
  void ShowRightsNote();
  // The disk's row, its bar row and the rows and blocks of its partitions
  // and gaps; the disk's bar block (null without a bar). Both name the disk
  // by the number the command line and every message use for it.
  CHorizontalLayoutOptionUI* AddDiskRows(IDiskManagerItemInterface& disk);
  // A bar row holding a disk block with the header text.
  CHorizontalLayoutOptionUI* AddDiskBarRow(std::string_view headerText);
  // The item's row, and (with `blocks`) what its bar block shows, added to
  // the disk's blocks to be made later.
  void AddPartitionRow(IPartitionManagerItemInterface& item, CListExUI::Node* diskNode,
                       bool trusted, std::vector<PartitionBlockSpec>* blocks,
                       const std::shared_ptr<const std::string>& drivePath);
  // The selected row's place (nullopt without a selection) and, after a
  // fill, the same place selected again with the scroll position put back.
  std::optional<RowPlace> SelectedPlace() const;
  void RestorePlace(const std::optional<RowPlace>& place, SIZE scroll, bool takeFocus);

  // The live list's reload timer; far above the paint manager's own ids.
  static constexpr UINT_PTR kLiveListTimer = 0x7E570001;
  // The live list's steps.
  void StopLiveList();
  void OnLiveListReadable(int fd);
  void ScheduleLiveReload();
  void OnLiveListTimer();
  void LiveListReloaded();
  void HoldLiveList(bool held);
  // Closes the open dialog, with a message, when its target is gone.
  void CheckOpenDialogTarget();
  OperationTarget SelectedTarget();

  OperationRecord m_record;
  std::unique_ptr<DiskWatch> m_diskWatch;
  ReloadDebounce m_reloadDebounce;
  bool m_bOperationRunning = false;
  bool m_bReloadedInOperation = false;
  CWindowWnd* m_pOpenDialog = nullptr;  // the operation's dialog while it is open
  OperationTarget m_dialogTarget;
  std::string m_dialogGoneText;  // why the dialog was closed under the user
  COperationListUI* m_pOperationList = nullptr;
  CDiskListUI* m_pDiskList = nullptr;
  CControlUI* m_pReloadButton = nullptr;
  CListUI* m_pDiskBar = nullptr;  // "diskinfo"
  CControlUI* m_pRightsNote = nullptr;
  CControlUI* m_pNote = nullptr;
  bool m_bRightsMissing = false;
  bool m_bOwnsItself = true;
  bool m_bBusy = false;
  int m_nLastProgress = -1;
  // What the panel tells while an operation runs.
  ProgressState m_progress;
  int32_t m_nBusyMode = 0;
  uint64_t m_nProgressStartMs = 0;  // the formatter's first report; 0 before
  std::string m_lastProgressText;
  // The note of each disk row whose table is not fully trusted: its first
  // problem, or that another program is writing it.
  std::map<const CListExUI::Node*, std::string> m_tableProblems;
  // What each row of the disk list stands for, in list order.
  std::vector<RowPlace> m_rowPlaces;
};

}  // namespace zt
