// A headless window over the sample layout, with the notifications it got
// recorded as "type sender" lines, and helpers that find controls and their
// centres for injected input.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/demo/sample_window.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"

namespace zt::testing {

// Where a headless test keeps a picture of a window: in $ZT_ARTIFACT_DIR,
// else in the build tree's "artifacts" folder (made when missing).
inline std::string ArtifactPath(const std::string& name) {
  const char* env = std::getenv("ZT_ARTIFACT_DIR");
  const std::string dir =
      env != nullptr && *env != '\0' ? std::string(env) : std::string(ZT_BINARY_DIR) + "/artifacts";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir + "/" + name;
}

inline void StartHeadlessToolkit() {
  headless::Enable();
  CPaintManagerUI::SetInstance(*ProgramResources());
}

class SampleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessToolkit();
    m_window = new CSampleWnd(CSampleWnd::FinalAction::kNothing);
    m_window->SetObserver([this](const TNotifyUI& msg) {
      m_notes.push_back(msg.sType + " " + (msg.pSender ? msg.pSender->GetName() : "-"));
      m_last = msg;
    });
    m_hwnd = m_window->Create(nullptr, "sample", UI_WNDSTYLE_FRAME, 0, 40, 30, 640, 480);
    ASSERT_NE(m_hwnd, nullptr);
    headless::PumpUntilIdle();
    m_notes.clear();
  }

  void TearDown() override {
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    headless::PumpUntilIdle();
    delete m_window;
  }

  CPaintManagerUI& Pm() { return m_window->GetPaintManager(); }

  template <typename T = CControlUI>
  T* Find(const char* name) {
    CControlUI* control = Pm().FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return static_cast<T*>(control);
  }

  static POINT Centre(const CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  void ClickAt(POINT pt) { headless::Click(m_hwnd, pt.x, pt.y); }
  void Click(const CControlUI* control) { ClickAt(Centre(control)); }

  // Notifications of one type, in order.
  std::vector<std::string> NotesOf(const std::string& type) const {
    std::vector<std::string> out;
    for (const std::string& n : m_notes) {
      if (n.compare(0, type.size() + 1, type + " ") == 0) out.push_back(n);
    }
    return out;
  }

  CSampleWnd* m_window = nullptr;
  HWND m_hwnd = nullptr;
  std::vector<std::string> m_notes;
  TNotifyUI m_last;
};

// Channels of a straight ARGB pixel.
inline int Red(DWORD c) { return (c >> 16) & 0xFF; }
inline int Green(DWORD c) { return (c >> 8) & 0xFF; }
inline int Blue(DWORD c) { return c & 0xFF; }
inline int Alpha(DWORD c) { return (c >> 24) & 0xFF; }

// True when two colours differ by at most `tolerance` in every channel.
inline bool Near(DWORD a, DWORD b, int tolerance = 8) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance && std::abs(Alpha(a) - Alpha(b)) <= tolerance;
}

}  // namespace zt::testing
