// The backend without any display: windows are records only, their pixels
// stay in the paint managers' surfaces, and time is a virtual clock that
// moves only when the window system (or a test) advances it.
#include <cstdint>

#include "ui/toolkit/window/backend/window_backend.h"

namespace zt {

namespace {

std::uint64_t g_virtualNow = 0;

class HeadlessBackend : public IWindowBackend {
 public:
  bool IsHeadless() const override { return true; }
  bool CreateNativeWindow(HWND, const char*, const RECT&, DWORD, DWORD) override { return true; }
  void DestroyNativeWindow(HWND) override {}
  void ShowNativeWindow(HWND, bool, bool) override {}
  void MoveNativeWindow(HWND, const RECT&) override {}
  void SetNativeMinimumSize(HWND, SIZE) override {}
  void MinimizeNativeWindow(HWND) override {}
  void RaiseNativeWindow(HWND) override {}
  void SetNativeTitle(HWND, const char*) override {}
  void SetNativeIcon(HWND, const TImageInfo&) override {}
  void Present(HWND, cairo_surface_t*, const RECT&, SIZE, bool) override {}
  RECT WorkArea(HWND) override { return RECT{0, 0, 1920, 1040}; }
  void SetCursor(CursorShape) override {}
  void WaitEvents(int) override {}
  std::uint64_t NowMs() override { return g_virtualNow; }
};

}  // namespace

void HeadlessClockAdvance(unsigned int ms) { g_virtualNow += ms; }

std::unique_ptr<IWindowBackend> CreateHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace zt
