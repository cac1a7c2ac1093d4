// A headless window over a small layout given as text, built with the
// program's control factory, that records the notifications it receives as
// "type sender" lines; solid-colour test images in a temporary folder; and
// helpers for pixels and injected input.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/controls/program_controls.h"
#include "ui/resource_table.h"
#include "ui/toolkit/core/headless.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/window_impl_base.h"

namespace zt::testing {

class ControlsWindow : public WindowImplBase {
 public:
  explicit ControlsWindow(std::string layout) : m_layout(std::move(layout)) {}

  const char* GetWindowClassName() const override { return "ZtControlsTestWnd"; }
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return m_layout; }
  CControlUI* CreateControl(const char* pstrClass) override {
    return CreateProgramControl(pstrClass);
  }
  void Notify(TNotifyUI& msg) override {
    notes.push_back(msg.sType + " " + (msg.pSender != nullptr ? msg.pSender->GetName() : "-"));
    senders.push_back(msg.pSender);
  }

  std::vector<std::string> notes;
  std::vector<CControlUI*> senders;

 private:
  std::string m_layout;
};

// Solid images of known colours, as PNG files in a folder of their own.
class ColourImages {
 public:
  ColourImages() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zt-controls-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) m_dir = buf.data();
  }
  ~ColourImages() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  ColourImages(const ColourImages&) = delete;
  ColourImages& operator=(const ColourImages&) = delete;

  // Writes NAME.png, w x h of one opaque colour (0xRRGGBB), and returns its
  // full path for an image description.
  std::string Solid(const std::string& name, int w, int h, std::uint32_t rgb) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string path = m_dir + "/" + name + ".png";
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
  }

 private:
  std::string m_dir;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Enable();
    CPaintManagerUI::SetInstance(*ProgramResources());
  }

  void TearDown() override {
    if (m_window != nullptr) {
      if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
      headless::PumpUntilIdle();
      delete m_window;
    }
  }

  // Opens a window of `width` x `height` over `body` (the controls inside
  // the Window element).
  void Open(const std::string& body, int width = 400, int height = 300) {
    const std::string layout =
        "<Window size='" + std::to_string(width) + "," + std::to_string(height) +
        "'><Font name='DejaVu Sans' size='12' default='true'/>" + body + "</Window>";
    m_window = new ControlsWindow(layout);
    m_hwnd = m_window->Create(nullptr, "controls", UI_WNDSTYLE_FRAME, 0, 0, 0, width, height);
    ASSERT_NE(m_hwnd, nullptr);
    headless::PumpUntilIdle();
    m_window->notes.clear();
    m_window->senders.clear();
  }

  CPaintManagerUI& Pm() { return m_window->GetPaintManager(); }

  template <typename T = CControlUI>
  T* Find(const char* name) {
    CControlUI* control = Pm().FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return static_cast<T*>(control);
  }

  // Lays out and paints what changed.
  void Settle() {
    headless::PumpUntilIdle();
    Pm().PaintNow();
  }

  static POINT Centre(const CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void Click(const CControlUI* control) {
    const POINT pt = Centre(control);
    headless::Click(m_hwnd, pt.x, pt.y);
  }

  DWORD Pixel(int x, int y) { return headless::PixelAt(m_hwnd, x, y); }

  // Notifications of one type, in order.
  std::vector<std::string> NotesOf(const std::string& type) const {
    std::vector<std::string> out;
    for (const std::string& n : m_window->notes) {
      if (n.compare(0, type.size() + 1, type + " ") == 0) out.push_back(n);
    }
    return out;
  }
  void ClearNotes() {
    m_window->notes.clear();
    m_window->senders.clear();
  }

  // Writes the window to $ZT_ARTIFACT_DIR/NAME.png when the setting is given
  // (creating the folder).
  void KeepPicture(const std::string& name) {
    const char* dir = std::getenv("ZT_ARTIFACT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    headless::SaveWindowPng(m_hwnd, std::string(dir) + "/" + name + ".png");
  }

  ControlsWindow* m_window = nullptr;
  HWND m_hwnd = nullptr;
};

inline int Red(DWORD c) { return (c >> 16) & 0xFF; }
inline int Green(DWORD c) { return (c >> 8) & 0xFF; }
inline int Blue(DWORD c) { return c & 0xFF; }

// True when two colours differ by at most `tolerance` in each colour channel.
inline bool Near(DWORD a, DWORD b, int tolerance = 8) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

}  // namespace zt::testing
