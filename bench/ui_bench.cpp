// ui_bench: the window base and its controls against the budgets of the
// program's windows, on the sample layout of the skin package at the main
// window's size (930 x 650).
//
//   ui_bench first-frame   real window: from main() to the first frame shown,
//                          skin package read and layout built on the way
//   ui_bench repaint [N]   off screen: median time of N full repaints
//   ui_bench idle [S]      real window left alone for S seconds: CPU time
//                          used meanwhile and peak resident memory
//
// Figures are printed as "name value unit" lines; bench/ui_bench.sh runs them
// beside the same measures of a plain GTK 3 window (ui_bench_gtk_peer).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process_usage.h"
#include "ui/demo/sample_window.h"
#include "ui/resource_table.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"

namespace {

using zt::bench::Clock;
using zt::bench::CpuSeconds;
using zt::bench::Ms;
using zt::bench::PeakKiB;

// The sample window at 930 x 650 with a full list.
zt::CSampleWnd* OpenWindow(zt::CSampleWnd::FinalAction action) {
  zt::CPaintManagerUI::SetInstance(*zt::ProgramResources());
  auto* window = new zt::CSampleWnd(action);
  if (window->Create(nullptr, "ui_bench", zt::UI_WNDSTYLE_FRAME, 0, 0, 0, 930, 650) == nullptr) {
    std::fprintf(stderr, "ui_bench: cannot create the window\n");
    std::exit(1);
  }
  zt::MoveWindow(window->GetHWND(), 40, 40, 930, 650, true);
  return window;
}

void FillList(zt::CSampleWnd* window) {
  auto* list = static_cast<zt::CListUI*>(window->GetPaintManager().FindControl("samplelist"));
  for (int i = 0; list != nullptr && i < 40; ++i) {
    auto* row = new zt::CListTextElementUI;
    list->Add(row);
    row->SetText(0, i % 5 == 0 ? "{b}Disk 1 (MBR){/b}" : "C: SYSTEM");
    row->SetText(1, "40.00 GB");
    row->SetText(2, "Primary");
  }
}

int FirstFrame() {
  const auto start = Clock::now();
  zt::CSampleWnd* window = OpenWindow(zt::CSampleWnd::FinalAction::kNothing);
  // Runs the first layout, paint and present.
  zt::CPaintManagerUI::ProcessPendingMessages();
  const auto shown = Clock::now();
  std::printf("first_frame %.2f ms\n", Ms(shown - start));
  zt::DestroyWindow(window->GetHWND());
  zt::CPaintManagerUI::ProcessPendingMessages();
  delete window;
  return 0;
}

int Repaint(int passes) {
  zt::headless::Enable();
  zt::CSampleWnd* window = OpenWindow(zt::CSampleWnd::FinalAction::kNothing);
  FillList(window);
  zt::headless::PumpUntilIdle();
  zt::CPaintManagerUI& pm = window->GetPaintManager();
  pm.PaintAll();
  std::vector<double> times;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = Clock::now();
    pm.PaintAll();
    times.push_back(Ms(Clock::now() - t0));
  }
  std::sort(times.begin(), times.end());
  std::printf("full_repaint_930x650 %.3f ms (median of %d, min %.3f, max %.3f)\n",
              times[times.size() / 2], passes, times.front(), times.back());
  zt::DestroyWindow(window->GetHWND());
  zt::headless::PumpUntilIdle();
  delete window;
  return 0;
}

int Idle(int seconds) {
  zt::CSampleWnd* window = OpenWindow(zt::CSampleWnd::FinalAction::kQuit);
  FillList(window);
  // The layout is up once the pending messages are done; from then on
  // nothing should run until the timer below ends the loop.
  zt::CPaintManagerUI::ProcessPendingMessages();
  zt::CControlUI* root = window->GetPaintManager().GetRoot();
  window->SetObserver([window](const zt::TNotifyUI& msg) {
    if (msg.sType == "timer") window->Close(0);
  });
  window->GetPaintManager().SetTimer(root, 77, static_cast<unsigned>(seconds) * 1000u);
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  zt::CPaintManagerUI::MessageLoop();
  const double wall = Ms(Clock::now() - t0) / 1000.0;
  const double cpu = CpuSeconds() - cpu0;
  std::printf("idle_cpu %.3f %% (%.4f s CPU in %.2f s)\n", 100.0 * cpu / wall, cpu, wall);
  std::printf("peak_rss %.1f MB\n", PeakKiB() / 1024.0);
  delete window;
  delete[] zt::g_pSkinZipBuffer;
  zt::g_pSkinZipBuffer = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first-frame") return FirstFrame();
  if (mode == "repaint") return Repaint(argc > 2 ? std::max(1, std::atoi(argv[2])) : 200);
  if (mode == "idle") return Idle(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
  std::fprintf(stderr, "usage: %s first-frame | repaint [N] | idle [S]\n", argv[0]);
  return 2;
}
