// zt-ui-demo: opens the sample layout of the skin package in a real window,
// for looking at the controls by hand and for the real-window tests.
// Options: --trace prints every notification as "notify TYPE SENDER" on
// stdout (flushed at once); --title TEXT sets the window title; --pos X,Y
// places the window instead of centring it; --skin FILE opens another layout
// of the package (or layout text starting with '<'). With --trace the
// rectangles of the named controls are printed as "control NAME L T R B"
// (client coordinates) once the window has its first layout. --rows N adds
// N rows to the sample list (so that it scrolls). ZT_UI_DUMP prints the
// windows and controls (see ui/toolkit/inspect/ui_inspector.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/demo/sample_window.h"
#include "ui/resource_table.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/controls/list_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"

int main(int argc, char** argv) {
  bool trace = false;
  std::string title = "Zelvaran Tessaly sample";
  int x = -1, y = -1;
  std::string skin;
  int rows = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) {
      trace = true;
    } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      title = argv[++i];
    } else if (std::strcmp(argv[i], "--skin") == 0 && i + 1 < argc) {
      skin = argv[++i];
    } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
      rows = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--pos") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) x = y = -1;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--trace] [--title TEXT] [--pos X,Y] [--skin FILE] [--rows N]\n",
                   argv[0]);
      return 2;
    }
  }

  zt::CPaintManagerUI::SetInstance(*zt::ProgramResources());
  auto* window = new zt::CSampleWnd(zt::CSampleWnd::FinalAction::kQuit);
  if (!skin.empty()) window->SetSkinFile(skin);
  if (trace) {
    window->SetObserver([window](const zt::TNotifyUI& msg) {
      std::printf("notify %s %s\n", msg.sType.c_str(),
                  msg.pSender != nullptr ? msg.pSender->GetName().c_str() : "-");
      if (msg.sType == "windowinit") {
        for (const char* name : {"title", "minbtn", "maxbtn", "closebtn", "samplelist", "row2",
                                 "filesystem", "slider", "tabbtn", "okbtn"}) {
          zt::CControlUI* control = window->GetPaintManager().FindControl(name);
          if (control == nullptr) continue;
          const zt::RECT& rc = control->GetPos();
          std::printf("control %s %d %d %d %d\n", name, rc.left, rc.top, rc.right, rc.bottom);
        }
      }
      std::fflush(stdout);
    });
  }
  if (window->Create(nullptr, title.c_str(), zt::UI_WNDSTYLE_FRAME, 0, 0, 0, 640, 480) == nullptr) {
    std::fprintf(stderr, "%s: cannot create the window\n", argv[0]);
    delete window;
    return 1;
  }
  if (auto* list = static_cast<zt::CListUI*>(window->GetPaintManager().FindControl("samplelist"))) {
    for (int i = 0; i < rows; ++i) {
      auto* row = new zt::CListTextElementUI;
      row->SetName("extra" + std::to_string(i));
      list->Add(row);
      row->SetText(0, "Logical " + std::to_string(i + 1));
    }
  }
  if (x >= 0) {
    zt::MoveWindow(window->GetHWND(), x, y, 640, 480, true);
  } else {
    window->CenterWindow();
  }
  if (trace) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  const int code = zt::CPaintManagerUI::MessageLoop();
  delete window;
  delete[] zt::g_pSkinZipBuffer;
  zt::g_pSkinZipBuffer = nullptr;
  return code;
}
