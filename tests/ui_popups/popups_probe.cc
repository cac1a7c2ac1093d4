// zt-popups-probe: a window over the sample layout with an error message box
// opened over it, for the real-window test. Options: --title TEXT (the
// window's title), --pos X,Y (where the window goes). It prints, flushed at
// once: "control NAME L T R B" for the window's OK button (client
// coordinates), "ready" before the box opens, every notification of the
// window as "notify TYPE SENDER", and "box-result N" when the box closes.
// The window's OK button ends the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/demo/sample_window.h"
#include "ui/message_box/message_box.h"
#include "ui/resource_table.h"
#include "ui/toolkit/paint_manager_ui.h"
#include "ui/toolkit/window_api.h"

int main(int argc, char** argv) {
  std::string title = "zt-popups-probe";
  int x = 100, y = 100;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      title = argv[++i];
    } else if (std::strcmp(argv[i], "--pos") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return 2;
    } else {
      std::fprintf(stderr, "usage: %s [--title TEXT] [--pos X,Y]\n", argv[0]);
      return 2;
    }
  }

  zt::CPaintManagerUI::SetInstance(const_cast<zt::ResourceModule*>(zt::ProgramResources()));
  auto* window = new zt::CSampleWnd(zt::CSampleWnd::FinalAction::kQuit);
  window->SetObserver([window](const zt::TNotifyUI& msg) {
    std::printf("notify %s %s\n", msg.sType.c_str(),
                msg.pSender != nullptr ? msg.pSender->GetName().c_str() : "-");
    if (msg.sType == "windowinit") {
      if (zt::CControlUI* ok = window->GetPaintManager().FindControl("okbtn")) {
        const zt::RECT& rc = ok->GetPos();
        std::printf("control okbtn %d %d %d %d\n", rc.left, rc.top, rc.right, rc.bottom);
      }
    }
    std::fflush(stdout);
  });
  if (window->Create(nullptr, title.c_str(), zt::UI_WNDSTYLE_FRAME, 0, x, y, 640, 480) == nullptr) {
    std::fprintf(stderr, "%s: cannot create the window\n", argv[0]);
    delete window;
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  auto* box = new zt::CMessageBox;
  const zt::UINT result = box->Show(window->GetHWND(), zt::CMessageBox::kError, "Format Partition",
                                    "The volume could not be locked.", 300, 150);
  std::printf("box-result %u\n", result);
  std::fflush(stdout);

  const int code = zt::CPaintManagerUI::MessageLoop();
  delete window;
  delete[] zt::g_pSkinZipBuffer;
  zt::g_pSkinZipBuffer = nullptr;
  return code;
}
