// main_window_bench: the program's main window (CMainFrameWnd over
// "skin.xml") against its budgets, on the image disks named as arguments.
//
//   main_window_bench first-frame DISK...  real window: from main() to the
//                                          first frame shown, disk scan and
//                                          first fill included; the process
//                                          then ends as its peer's does,
//                                          the window left standing
//   main_window_bench reload N DISK...     off screen: median of N
//                                          ReloadDisks (rescan and refill)
//   main_window_bench idle S DISK...       real window left alone for S
//                                          seconds: CPU used and peak memory
//
// Figures are printed as "name value unit" lines; bench/ui_bench.sh runs
// them beside a plain GTK 3 window.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disk/disk_source.h"
#include "partition/disk_manager.h"
#include "process_usage.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/main_frame/main_frame_wnd.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"

namespace {

using zt::bench::Clock;
using zt::bench::CpuSeconds;
using zt::bench::Ms;
using zt::bench::PeakKiB;

// The main window that notes its first painted frame.
class BenchFrame : public zt::CMainFrameWnd {
 public:
  zt::LRESULT HandleMessage(zt::UINT uMsg, zt::WPARAM wParam, zt::LPARAM lParam) override {
    const zt::LRESULT r = CMainFrameWnd::HandleMessage(uMsg, wParam, lParam);
    if (uMsg == zt::WM_PAINT && !painted) {
      painted = true;
      shown = Clock::now();
    }
    return r;
  }
  void Notify(zt::TNotifyUI& msg) override {
    // The idle measure's own timer ends the loop.
    if (msg.sType == "timer" && msg.wParam == kIdleTimer) {
      zt::PostQuitMessage(0);
      return;
    }
    CMainFrameWnd::Notify(msg);
  }
  static constexpr zt::UINT kIdleTimer = 77;
  bool painted = false;
  Clock::time_point shown;
};

void UseDisks(int argc, char** argv, int first) {
  std::vector<zt::DriveSpec> drives;
  for (int i = first; i < argc; ++i) {
    zt::DriveSpec d;
    std::string error;
    if (!zt::DiskSource::ParseDrive(argv[i], &d, &error)) {
      std::fprintf(stderr, "main_window_bench: %s: %s\n", argv[i], error.c_str());
      std::exit(2);
    }
    drives.push_back(d);
  }
  zt::DiskManager::SetSource(zt::DiskSource::Named(drives));
}

BenchFrame* OpenWindow() {
  zt::CPaintManagerUI::SetInstance(*zt::ProgramResources());
  auto* window = new BenchFrame;
  window->SetOwnsItself(false);
  if (window->Create(nullptr, "Zelvaran Tessaly", 0x10CF0000, 0x60000, 0, 0, 930, 650) == nullptr) {
    std::fprintf(stderr, "main_window_bench: cannot create the window\n");
    std::exit(1);
  }
  window->CenterWindow();
  return window;
}

void Close(BenchFrame* window) {
  zt::DestroyWindow(window->GetHWND());
  zt::CPaintManagerUI::ProcessPendingMessages();
  delete window;
  delete[] zt::g_pSkinZipBuffer;
  zt::g_pSkinZipBuffer = nullptr;
}

int FirstFrame() {
  const auto start = Clock::now();
  BenchFrame* window = OpenWindow();
  while (!window->painted) zt::CPaintManagerUI::ProcessPendingMessages();
  std::printf("first_frame %.2f ms (%d disk rows and partitions)\n", Ms(window->shown - start),
              window->GetDiskList() != nullptr ? window->GetDiskList()->GetCount() : 0);
  // Like its GTK peer, which returns from main with its window still
  // built, the process ends after the first frame without taking the
  // window down: a whole-process measure of the first frame compares the
  // same work on both sides.
  return 0;
}

// One timed pass: the rescan and refill, then the layout and paint of the
// new rows. A function of its own so that a profiler can collect just this
// (valgrind --tool=callgrind --toggle-collect='*ReloadPass*').
[[gnu::noinline]] void ReloadPass(BenchFrame* window) {
  window->ReloadDisks();
  zt::headless::PumpUntilIdle();
}

int Reload(int passes) {
  zt::headless::Enable();
  BenchFrame* window = OpenWindow();
  zt::headless::PumpUntilIdle();
  std::vector<double> times, scans, fills;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = Clock::now();
    ReloadPass(window);
    times.push_back(Ms(Clock::now() - t0));
    // The same in its two halves: the disk scan, then the views.
    const auto t1 = Clock::now();
    zt::DiskManager::Instance().Refresh();
    const auto t2 = Clock::now();
    window->FillDiskList();
    window->FillOperationList();
    zt::headless::PumpUntilIdle();
    scans.push_back(Ms(t2 - t1));
    fills.push_back(Ms(Clock::now() - t2));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::sort(times.begin(), times.end());
  std::printf("reload %.2f ms (median of %d, min %.2f, max %.2f; %d rows)\n",
              times[times.size() / 2], passes, times.front(), times.back(),
              window->GetDiskList()->GetCount());
  std::printf("  of which disk scan %.2f ms, views %.2f ms (medians)\n", median(scans),
              median(fills));
  std::printf("peak_rss %.1f MB\n", PeakKiB() / 1024.0);
  Close(window);
  return 0;
}

int Idle(int seconds) {
  BenchFrame* window = OpenWindow();
  while (!window->painted) zt::CPaintManagerUI::ProcessPendingMessages();
  zt::CPaintManagerUI::ProcessPendingMessages();
  // From here on nothing should run until the timer ends the loop.
  zt::CControlUI* root = window->GetPaintManager().GetRoot();
  window->GetPaintManager().SetTimer(root, BenchFrame::kIdleTimer,
                                     static_cast<unsigned>(seconds) * 1000u);
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  zt::CPaintManagerUI::MessageLoop();
  const double wall = Ms(Clock::now() - t0) / 1000.0;
  const double cpu = CpuSeconds() - cpu0;
  std::printf("idle_cpu %.3f %% (%.4f s CPU in %.2f s)\n", 100.0 * cpu / wall, cpu, wall);
  std::printf("peak_rss %.1f MB\n", PeakKiB() / 1024.0);
  Close(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first-frame" && argc > 2) {
    UseDisks(argc, argv, 2);
    return FirstFrame();
  }
  if ((mode == "reload" || mode == "idle") && argc > 3) {
    UseDisks(argc, argv, 3);
    const int n = std::max(1, std::atoi(argv[2]));
    return mode == "reload" ? Reload(n) : Idle(n);
  }
  std::fprintf(stderr, "usage: %s first-frame DISK... | reload N DISK... | idle S DISK...\n",
               argv[0]);
  return 2;
}
