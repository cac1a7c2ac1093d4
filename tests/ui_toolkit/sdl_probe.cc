// zt-toolkit-sdl-probe: runs one window through the SDL backend (meant for
// SDL's "dummy" video driver) and prints what happened, for the toolkit
// tests: which backend ran, the modal result, how many timer ticks arrived
// on the real clock, and one painted pixel.
#include <cstdio>
#include <cstdlib>

#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_wnd.h"

namespace {

class ProbeWindow : public zt::CWindowWnd, public zt::INotifyUI {
 public:
  const char* GetWindowClassName() const override { return "ZtSdlProbe"; }
  void Notify(zt::TNotifyUI& msg) override {
    if (msg.sType == "windowinit") {
      pm.SetTimer(msg.pSender, 3, 20);
    } else if (msg.sType == "timer" && ++ticks == 3) {
      pm.KillTimer(msg.pSender, 3);
      pixel = pm.GetPixel(5, 5);
      Close(7);
    }
  }
  zt::LRESULT HandleMessage(zt::UINT uMsg, zt::WPARAM wParam, zt::LPARAM lParam) override {
    if (uMsg == zt::WM_CREATE) {
      pm.Init(GetHWND());
      zt::CDialogBuilder builder;
      pm.AttachDialog(builder.Create(
          "<Window size='64,32' caption='0,0,0,10'><Control bkcolor='#FF00FF00'/></Window>", "",
          nullptr, &pm));
      pm.AddNotifier(this);
      return 0;
    }
    zt::LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  zt::CPaintManagerUI pm;
  int ticks = 0;
  zt::DWORD pixel = 0;
};

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  zt::CPaintManagerUI::SetInstance(nullptr);
  ProbeWindow wnd;
  if (wnd.Create(nullptr, "probe", zt::WS_POPUP, 0, 0, 0, 64, 32) == nullptr) {
    std::printf("create failed\n");
    return 1;
  }
  std::printf("backend %s\n", zt::headless::IsEnabled() ? "headless" : "sdl");
  unsigned long long before = zt::headless::NowMs();
  zt::UINT result = wnd.ShowModal();
  unsigned long long after = zt::headless::NowMs();
  std::printf("modal %u ticks %d pixel %08X elapsed_ok %d\n", result, wnd.ticks, wnd.pixel,
              after - before >= 60 ? 1 : 0);
  return 0;
}
