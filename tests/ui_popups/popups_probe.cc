// zt-popups-probe: a window over the sample layout for the real-window
// tests, with an error message box opened over it (the default), or, with
// --menu, the context menu of a partition opened when the window's "Next
// page" button is clicked, or with --plain no popup at all. Options:
// --title TEXT (the window's title), --pos X,Y (where the window goes). It
// prints, flushed at once: "ready" once the window is placed, "control NAME
// L T R B" for the window's OK and page buttons (client coordinates), every
// notification of the window as "notify TYPE SENDER", "box-result N" when
// the box closes, "menu-open" once the menu is shown, "request N" for an
// operation the menu asks for and "menu-closed" after the menu window's last
// message. The window's OK button ends the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/demo/sample_window.h"
#include "ui/menu/menu_wnd.h"
#include "ui/message_box/message_box.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"

namespace {

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Prints the operations it is asked for instead of carrying them out.
class CPrintingSink : public zt::IOperationRequestSink {
 public:
  void PostOperationRequest(int mode) override {
    std::printf("request %d\n", mode);
    std::fflush(stdout);
  }
};

// A menu that says when its window is gone.
class CProbeMenu : public zt::CMenuWnd {
 public:
  void OnFinalMessage(zt::HWND hWnd) override {
    Say("menu-closed");
    zt::CMenuWnd::OnFinalMessage(hWnd);
  }
};

// The context menu of a partition at client point (100, 120) of `window`,
// opened the way the main window opens it: from the window's notification
// handler, after a click gave the window the focus.
void OpenContextMenu(zt::CSampleWnd* window, zt::IOperationRequestSink* sink) {
  zt::POINT pt{100, 120};
  zt::ClientToScreen(window->GetHWND(), &pt);
  auto* popup = new CProbeMenu;
  popup->GetPaintManager().UseParentResource(&window->GetPaintManager());
  popup->m_pMainWnd = sink;
  popup->Init(window->GetPaintManager().GetRoot(), zt::RECT{pt.x, pt.y, pt.x + 150, pt.y + 40});
  popup->SelectMenuPage(7);
  zt::MoveWindow(popup->GetHWND(), pt.x, pt.y, 150, 40, true);
  Say("menu-open");
}

}  // namespace

int main(int argc, char** argv) {
  std::string title = "zt-popups-probe";
  int x = 100, y = 100;
  bool menu = false;
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      title = argv[++i];
    } else if (std::strcmp(argv[i], "--menu") == 0) {
      menu = true;
    } else if (std::strcmp(argv[i], "--plain") == 0) {
      plain = true;
    } else if (std::strcmp(argv[i], "--pos") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return 2;
    } else {
      std::fprintf(stderr, "usage: %s [--title TEXT] [--pos X,Y] [--menu | --plain]\n", argv[0]);
      return 2;
    }
  }

  zt::CPaintManagerUI::SetInstance(*zt::ProgramResources());
  auto* window = new zt::CSampleWnd(zt::CSampleWnd::FinalAction::kQuit);
  CPrintingSink sink;
  window->SetObserver([window, menu, &sink](const zt::TNotifyUI& msg) {
    std::printf("notify %s %s\n", msg.sType.c_str(),
                msg.pSender != nullptr ? msg.pSender->GetName().c_str() : "-");
    if (msg.sType == "windowinit") {
      for (const char* name : {"okbtn", "tabbtn"}) {
        if (zt::CControlUI* control = window->GetPaintManager().FindControl(name)) {
          const zt::RECT& rc = control->GetPos();
          std::printf("control %s %d %d %d %d\n", name, rc.left, rc.top, rc.right, rc.bottom);
        }
      }
    }
    std::fflush(stdout);
    if (menu && msg.sType == "click" && msg.pSender != nullptr &&
        msg.pSender->GetName() == "tabbtn") {
      OpenContextMenu(window, &sink);
    }
  });
  if (window->Create(nullptr, title.c_str(), zt::UI_WNDSTYLE_FRAME, 0, x, y, 640, 480) == nullptr) {
    std::fprintf(stderr, "%s: cannot create the window\n", argv[0]);
    delete window;
    return 1;
  }
  // Building the window re-frames it at the screen's corner.
  zt::MoveWindow(window->GetHWND(), x, y, 640, 480, true);
  Say("ready");

  if (!menu && !plain) {
    auto* box = new zt::CMessageBox;
    const zt::UINT result =
        box->Show(window->GetHWND(), zt::CMessageBox::kError, "Format Partition",
                  "The volume could not be locked.", 300, 150);
    std::printf("box-result %u\n", result);
    std::fflush(stdout);
  }

  const int code = zt::CPaintManagerUI::MessageLoop();
  delete window;
  delete[] zt::g_pSkinZipBuffer;
  zt::g_pSkinZipBuffer = nullptr;
  return code;
}
