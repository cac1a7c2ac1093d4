// Headless set-up for the message box and the menu: a host window over the
// sample layout that owns them, records the messages a main window would
// get (the active-look message, operation requests), and a driver that
// runs steps inside a modal loop, one step each time the loop would wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/demo/sample_window.h"
#include "ui/menu/operation_request_sink.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt::testing {

inline constexpr UINT kOperationRequest = WM_USER + 1;

inline void StartHeadlessToolkit() {
  headless::Enable();
  CPaintManagerUI::SetInstance(*ProgramResources());
}

// A main window stand-in: operation requests are posted to its own window,
// and what it receives is recorded.
class CHostWnd : public CSampleWnd, public IOperationRequestSink {
 public:
  struct Request {
    int mode;
    bool menuStillThere;  // the menu window existed when the request ran
  };

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_NCACTIVATE) activeLook.push_back(static_cast<int>(wParam));
    if (uMsg == kOperationRequest) {
      requests.push_back(Request{static_cast<int>(wParam), IsWindow(watchedMenu)});
      return 0;
    }
    return CSampleWnd::HandleMessage(uMsg, wParam, lParam);
  }

  void PostOperationRequest(int mode) override {
    if (onRequest) onRequest(mode);
    PostMessageA(kOperationRequest, static_cast<WPARAM>(mode), 0);
  }

  std::vector<int> activeLook;
  std::vector<Request> requests;
  HWND watchedMenu = nullptr;
  std::function<void(int)> onRequest;
};

// Runs steps inside a modal loop: each time the loop would wait (so the
// window has been laid out and painted), the next step runs and injects its
// input there.
class CModalDriver {
 public:
  void Then(std::function<void()> step) {
    // The hook goes in on first use, after the test has started the
    // headless toolkit.
    if (!m_hook) {
      m_hook.emplace([this](HWND, headless::ModalPhase phase) {
        if (phase != headless::ModalPhase::kIdle || m_steps.empty()) return;
        std::function<void()> next = std::move(m_steps.front());
        m_steps.pop_front();
        next();
      });
    }
    m_steps.push_back(std::move(step));
  }

 private:
  std::deque<std::function<void()>> m_steps;
  std::optional<headless::ScopedModalHook> m_hook;
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessToolkit();
    headless::SetWorkArea(RECT{0, 0, 1920, 1040});
    m_host = new CHostWnd;
    m_hostWnd = m_host->Create(nullptr, "host", UI_WNDSTYLE_FRAME, 0, 200, 100, 640, 480);
    ASSERT_NE(m_hostWnd, nullptr);
    headless::PumpUntilIdle();
  }

  void TearDown() override {
    if (IsWindow(m_hostWnd)) DestroyWindow(m_hostWnd);
    headless::PumpUntilIdle();
    delete m_host;
  }

  static POINT Centre(const CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  CHostWnd* m_host = nullptr;
  HWND m_hostWnd = nullptr;
};

// Where pictures are kept: $ZT_ARTIFACT_DIR (created when missing), else
// a folder of the build tree.
inline std::string ArtifactFolder() {
  const char* dir = std::getenv("ZT_ARTIFACT_DIR");
  std::filesystem::path path =
      dir != nullptr && *dir != '\0' ? dir : std::filesystem::path(ZT_BINARY_DIR) / "artifacts";
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path.string();
}

inline int Red(DWORD c) { return (c >> 16) & 0xFF; }
inline int Green(DWORD c) { return (c >> 8) & 0xFF; }
inline int Blue(DWORD c) { return c & 0xFF; }

// True when two colours differ by at most `tolerance` in every channel.
inline bool Near(DWORD a, DWORD b, int tolerance = 8) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

}  // namespace zt::testing
