// A window for the toolkit tests: builds a layout, records every
// notification as "type:sender" and can run code on private messages.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt::test {

// Every test program of this folder runs without a display.
inline const bool kHeadless = (headless::Enable(), true);

inline std::string LayoutPath(const std::string& name) {
  return std::string(ZT_SOURCE_DIR) + "/tests/ui_toolkit/layouts/" + name;
}

// A control class the toolkit does not know, created through the callback.
class CWidgetUI : public CControlUI {
 public:
  std::string_view GetClass() const override { return "WidgetUI"; }
};

class TestWindow : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
 public:
  explicit TestWindow(std::string layout) : m_layout(std::move(layout)) {}

  const char* GetWindowClassName() const override { return "ZtTestWindow"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }

  CControlUI* CreateControl(const char* tag) override {
    if (std::string(tag) == "Widget") return new CWidgetUI;
    return nullptr;
  }

  void Notify(TNotifyUI& msg) override {
    std::string sender = msg.pSender ? msg.pSender->GetName() : "";
    events.push_back(msg.sType + ":" + sender);
    if (onNotify) onNotify(msg);
  }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(GetHWND());
      CDialogBuilder builder;
      CControlUI* root = builder.Create(m_layout, "", this, &pm);
      buildError = builder.GetLastErrorMessage();
      pm.AttachDialog(root);
      pm.AddNotifier(this);
      return 0;
    }
    auto it = handlers.find(uMsg);
    if (it != handlers.end()) return it->second(wParam, lParam);
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }

  void OnFinalMessage(HWND) override {
    finalMessages++;
    if (deleteOnFinal) delete this;
  }

  // Events recorded since the last call, then forgotten.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  CPaintManagerUI pm;
  std::vector<std::string> events;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> handlers;
  std::function<void(TNotifyUI&)> onNotify;
  std::string buildError;
  int finalMessages = 0;
  bool deleteOnFinal = false;

 private:
  std::string m_layout;
};

// Centre of a control, in client coordinates.
inline POINT Center(CControlUI* c) {
  const RECT& rc = c->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace zt::test
