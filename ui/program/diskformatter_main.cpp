// Entry of diskformatter, the graphical program: options, administrator
// rights, then the program's start-up order with windows (AutoPlay off, one
// copy only, the main window of 930 x 650 centred, the message loop, the skin
// package freed). The exit code is 0 on every path that gets that far.
//
// Options: --disk DRIVE (repeatable; an image file or a block device, with
// flags such as ",sector=4096,removable") and --verbose (diagnostic lines on
// stderr). Without --disk the setting DISKFORMATTER_DISKS names the drives,
// else the machine's disks are listed, which needs administrator rights.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/program_startup.h"
#include "base/printable_text.h"
#include "disk/disk_source.h"
#include "partition/disk_manager.h"
#include "ui/main_frame/administrator_rights.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/message_box/message_box.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

namespace {

constexpr DWORD kMainWindowStyle = 0x10CF0000;  // WS_VISIBLE | WS_OVERLAPPEDWINDOW
constexpr DWORD kMainWindowExStyle = 0x60000;   // WS_EX_APPWINDOW | WS_EX_STATICEDGE
constexpr int kMainWindowWidth = 930;
constexpr int kMainWindowHeight = 650;
constexpr int kAlreadyRunningWidth = 300;
constexpr int kAlreadyRunningHeight = 120;
constexpr int kStartErrorWidth = 400;
constexpr int kStartErrorHeight = 150;

class WindowProgramHost : public IProgramHost {
 public:
  explicit WindowProgramHost(bool rightsMissing) : m_rightsMissing(rightsMissing) {}

  void SetInstance() override { CPaintManagerUI::SetInstance(*ProgramResources()); }
  void ShowAlreadyRunning(const char* text) override {
    auto* box = new CMessageBox;  // deletes itself
    box->Show(nullptr, CMessageBox::kError, nullptr, text, kAlreadyRunningWidth,
              kAlreadyRunningHeight);
  }
  bool CreateMainWindow() override {
    auto* window = new CMainFrameWnd;  // deletes itself after its last message
    window->SetRightsMissing(m_rightsMissing);
    if (window->Create(nullptr, "Zelvaran Tessaly", kMainWindowStyle, kMainWindowExStyle, 0, 0,
                       kMainWindowWidth, kMainWindowHeight) == nullptr) {
      // No window means no final message: the object is still ours, and
      // there is no loop to end.
      window->SetOwnsItself(false);
      delete window;
      return false;
    }
    window->CenterWindow();
    window->ShowWindow(true);
    window->StartLiveList();
    return true;
  }
  void RunMessageLoop() override { CPaintManagerUI::MessageLoop(); }
  void FreeResources() override {
    delete[] g_pSkinZipBuffer;
    g_pSkinZipBuffer = nullptr;
  }

 private:
  bool m_rightsMissing;
};

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: diskformatter [--disk DRIVE]... [--verbose]\n"
               "  --disk DRIVE  work on this drive (repeatable): an image file or a block\n"
               "                device, with optional flags: PATH,sector=4096,removable.\n"
               "                Without --disk: DISKFORMATTER_DISKS, else the machine's\n"
               "                disks (administrator rights, asked for through pkexec).\n"
               "  --verbose     diagnostic lines on stderr\n");
}

// The program file itself, for starting it again through pkexec.
std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  return argv0;
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  std::vector<DriveSpec> drives;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    const StartupOption read = ReadStartupOption(args, &i, &drives, &error);
    if (read == StartupOption::kTaken) continue;
    if (read == StartupOption::kBadDrive) {
      std::fprintf(stderr, "diskformatter: %s\n", error.c_str());
      return 2;
    }
    // A --disk without its DRIVE is an unknown option here.
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    std::fprintf(stderr, "diskformatter: unknown option %s\n", PrintableText(a).c_str());
    PrintUsage(stderr);
    return 2;
  }
  DiskSource source = StartupDiskSource(drives);
  if (const std::string bad = source.SettingError(); !bad.empty()) {
    // A setting item that does not parse is the same usage error as the
    // same drive named with --disk: the window never shows a renumbered list.
    std::fprintf(stderr, "diskformatter: %s\n", bad.c_str());
    if (!WindowSystem::Instance().DisplayMissing()) {
      auto* box = new CMessageBox;  // deletes itself
      box->Show(nullptr, CMessageBox::kError, nullptr, bad.c_str(), kStartErrorWidth,
                kStartErrorHeight);
    }
    return 2;
  }
  DiskManager::SetSource(std::move(source));
  // Without a display there is nothing to show: the toolkit's headless
  // run is for tests that ask for it, never for a user.
  if (WindowSystem::Instance().DisplayMissing()) {
    std::fprintf(stderr, "diskformatter: cannot open the display\n");
    return 1;
  }
  const char* setting = std::getenv("DISKFORMATTER_DISKS");
  const bool disksNamed = !drives.empty() || (setting != nullptr && setting[0] != '\0');

  const bool rightsMissing = RightsMissingFor(disksNamed);
  // Only the installed program may go through pkexec: the polkit action
  // names it, and only for it does the elevated copy keep the display. The
  // elevated copy does the whole run; this one only waits for it.
  if (rightsMissing && ProgramPath(argv[0]) == ZT_INSTALLED_PROGRAM &&
      RunElevated(ZT_INSTALLED_PROGRAM, args) >= 0) {
    return 0;
  }
  WindowProgramHost host(rightsMissing);
  return RunProgram(host);
}

}  // namespace zt

int main(int argc, char** argv) { return zt::ProgramMain(argc, argv); }
