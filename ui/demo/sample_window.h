// CSampleWnd: a window over the sample layout "demo/sample.xml" of the skin
// package, which holds one of every control. It fills the sample list, makes
// the title-bar buttons and the page button work, and reports every
// notification it receives to an optional observer, so that tests and the
// demo program can watch what the controls send.
#pragma once

#include <functional>
#include <string>

#include "ui/window_impl_base.h"

namespace zt {

class CSampleWnd : public WindowImplBase {
 public:
  // What the window does after its last message.
  enum class FinalAction { kNothing, kDelete, kQuit };

  explicit CSampleWnd(FinalAction action = FinalAction::kNothing) : m_final(action) {}

  const char* GetWindowClassName() const override;  // "ZtSampleWnd"
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;  // "demo/sample.xml" unless set
  void SetSkinFile(std::string file) { m_skinFile = std::move(file); }

  void Init() override;
  void Notify(TNotifyUI& msg) override;
  void OnFinalMessage(HWND hWnd) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Called with every notification before the window acts on it.
  void SetObserver(std::function<void(const TNotifyUI&)> observer) {
    m_observer = std::move(observer);
  }
  bool IsInitialised() const { return m_initialised; }

 private:
  FinalAction m_final;
  std::string m_skinFile = "demo/sample.xml";
  std::function<void(const TNotifyUI&)> m_observer;
  bool m_initialised = false;
};

}  // namespace zt
