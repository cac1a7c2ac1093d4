// A headless main window over the demo disks of diskformatter-cli (image
// files in a private folder, named explicitly, so no real disk is ever
// listed), with helpers that find rows, blocks and controls, and run the
// modal dialogs and boxes an operation opens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "disk/disk_source.h"
#include "partition/disk_manager.h"
#include "tests/support/private_runtime.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/list_text_node_ui.h"
#include "ui/controls/operation_list_ui.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/resource_table.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt::testing {

inline const char* CliPath() { return ZT_BINARY_DIR "/cli/diskformatter-cli"; }

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr DWORD kStyle = 0x10CF0000;
  static constexpr DWORD kExStyle = 0x60000;

  void SetUp() override {
    headless::Enable();
    CPaintManagerUI::SetInstance(*ProgramResources());
    MakeDemoDisks();
  }

  void TearDown() override { CloseWindow(); }

  // The three demo disks: disk0 (NTFS primary, FAT32 logical, a gap),
  // disk1 (blank), disk2 (blank removable).
  void MakeDemoDisks() {
    std::string out;
    ASSERT_EQ(test::RunTool({CliPath(), "demo", m_dir.path()}, "", &out), 0) << out;
    m_driveArgs.clear();
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(at, end - at);
      if (line.rfind("--disk=", 0) == 0) m_driveArgs.push_back(line.substr(7));
      at = end + 1;
    }
    ASSERT_EQ(m_driveArgs.size(), 3u);
    UseDisks(m_driveArgs);
  }

  void UseDisks(const std::vector<std::string>& driveSpecs) {
    std::vector<DriveSpec> drives;
    for (const std::string& s : driveSpecs) {
      DriveSpec d;
      std::string error;
      ASSERT_TRUE(DiskSource::ParseDrive(s, &d, &error)) << error;
      drives.push_back(d);
    }
    DiskManager::SetSource(DiskSource::Named(drives));
    DiskManager::Instance().Refresh();
  }

  // The --disk words of the command line for the same disks.
  std::vector<std::string> DiskArgs() const {
    std::vector<std::string> args;
    for (const std::string& s : m_driveArgs) args.push_back("--disk=" + s);
    return args;
  }

  // `window`: a window object of the test's own (null: a plain one).
  void OpenWindow(bool rightsMissing = false, CMainFrameWnd* window = nullptr) {
    m_window = window != nullptr ? window : new CMainFrameWnd;
    m_window->SetOwnsItself(false);
    m_window->SetRightsMissing(rightsMissing);
    m_hwnd = m_window->Create(nullptr, "Zelvaran Tessaly", kStyle, kExStyle, 0, 0, 930, 650);
    ASSERT_NE(m_hwnd, nullptr);
    m_window->CenterWindow();
    headless::PumpUntilIdle();
  }

  void CloseWindow() {
    if (m_window == nullptr) return;
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    headless::PumpUntilIdle();
    delete m_window;
    m_window = nullptr;
  }

  CPaintManagerUI& Pm() { return m_window->GetPaintManager(); }
  CDiskListUI* Disks() { return m_window->GetDiskList(); }
  COperationListUI* Operations() { return m_window->GetOperationList(); }

  static POINT Centre(const CControlUI* c) {
    const RECT& rc = c->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  static void Click(HWND h, const CControlUI* c) {
    const POINT p = Centre(c);
    headless::Click(h, p.x, p.y);
  }
  void Click(const CControlUI* c) { Click(m_hwnd, c); }

  // Row `index` of the disk list, scrolled into view.
  CControlUI* Row(int index) {
    Disks()->EnsureVisible(index);
    headless::PumpUntilIdle();
    return Disks()->GetItemAt(index);
  }
  // The first row from `from` on whose first column is `partition`; -1
  // when none.
  int RowOf(const std::string& partition, int from = 0) {
    for (int i = from; i < Disks()->GetCount(); ++i) {
      auto* row = static_cast<CListTextElementUI*>(Disks()->GetItemAt(i));
      if (row->GetText(0) == partition) return i;
    }
    return -1;
  }
  int FirstRowWithData(const std::string& data) {
    for (int i = 0; i < Disks()->GetCount(); ++i) {
      if (Disks()->GetItemAt(i)->GetUserData() == data) return i;
    }
    return -1;
  }

  // The control `name` of the window hWnd (a dialog, a box, a menu).
  static CControlUI* ControlOf(HWND h, const char* name) {
    CPaintManagerUI* pm = CPaintManagerUI::FromWindow(h);
    return pm != nullptr ? pm->FindControl(name) : nullptr;
  }

  test::TempDir m_dir;
  // A private runtime and settings folder, and drive letters inside it.
  test::PrivateRuntime m_runtime{m_dir.path()};
  test::ScopedEnv m_letterRoot{"DISKFORMATTER_LETTER_ROOT", m_dir.File("letters").c_str()};
  test::ScopedEnv m_disks{"DISKFORMATTER_DISKS", nullptr};
  std::vector<std::string> m_driveArgs;
  CMainFrameWnd* m_window = nullptr;
  HWND m_hwnd = nullptr;
};

}  // namespace zt::testing
