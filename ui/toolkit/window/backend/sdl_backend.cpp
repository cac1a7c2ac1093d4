// The SDL2 backend: one borderless SDL window per toolkit window, software
// presentation of the paint manager's Cairo surface through the window
// surface, native input turned into toolkit messages, and the window
// system's hit test handed to SDL_SetWindowHitTest (unavailable on
// headless video drivers, which is not an error).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ui/toolkit/gfx/image_cache.h"
#include "ui/toolkit/gfx/utf8_code_points.h"
#include "ui/toolkit/window/backend/readable_fd_waker.h"
#include "ui/toolkit/window/backend/window_backend.h"
#include "ui/toolkit/window/backend/window_shape.h"
#include "ui/toolkit/window/backend/x11_errors.h"
#include "ui/toolkit/window/backend/x11_input_method.h"
#include "ui/toolkit/window/backend/x11_shape.h"

namespace zt {

namespace {

// The window system the backend reports to; SDL's hit-test callback reaches
// it from a static function, so it lives here rather than in the backend.
IWindowBackendHost* g_host = nullptr;

struct NativeWindow {
  SDL_Window* window = nullptr;
  Uint32 id = 0;
  bool popup = false;
  // The shape last given to the window system (empty: the whole window).
  std::vector<RECT> shape;
  bool shaped = false;
};

// While a pop-up is open the wait for events is cut into slices this long:
// SDL reports a focus loss only from inside its event pump, some time after
// the window system told it, and an open menu must hear of it without the
// user moving the pointer over one of our windows first.
constexpr int kPopupWaitSliceMs = 50;

UINT TranslateKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return VK_APPS;
    case SDLK_F4:
      return VK_F4;
    case SDLK_F5:
      return VK_F5;
    case SDLK_F10:
      return VK_F10;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    default:
      if (key >= 'a' && key <= 'z') return static_cast<UINT>(key - 'a' + 'A');
      if (key >= '0' && key <= '9') return static_cast<UINT>(key);
      return 0;
  }
}

class SdlBackend : public IWindowBackend {
 public:
  bool Init() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL's input method is opened at the first key, not here.
    UseDeferredInputMethod();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "zt toolkit: SDL video unavailable (%s); running without display\n",
                   SDL_GetError());
      return false;
    }
    m_start = SDL_GetTicks64();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    m_reachesDisplay = (asked != nullptr && asked[0] != '\0') ||
                       (driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                        std::strcmp(driver, "dummy") != 0);
    return true;
  }
  ~SdlBackend() override {
    m_fdWaker.reset();  // its thread pushes SDL events: it ends before SDL does
    for (auto& [h, nw] : m_windows) {
      ReleaseX11Window(nw.window);
      SDL_DestroyWindow(nw.window);
    }
    for (auto& [k, c] : m_cursors) SDL_FreeCursor(c);
    SDL_Quit();
  }

  bool IsHeadless() const override { return false; }
  bool ReachesDisplay() const override { return m_reachesDisplay; }

  bool CreateNativeWindow(HWND hWnd, const char* title, const RECT& rc, DWORD style,
                          DWORD exStyle) override {
    // A pop-up (menu, drop-down) is override-redirect on X11: the window
    // manager neither decorates, places nor moves it, and it takes the
    // keyboard only when we give it.
    const bool popup = IsPopupWindowStyle(style, exStyle);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    // A window that never takes the keyboard (a tooltip) is the window
    // system's tooltip kind, which no one hands the focus.
    if (popup && (exStyle & WS_EX_NOACTIVATE) != 0) {
      flags |= SDL_WINDOW_TOOLTIP;
    } else {
      flags |= popup ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_RESIZABLE;
    }
    if (exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
    SDL_Window* w = SDL_CreateWindow(title, rc.left, rc.top, std::max(1, rc.Width()),
                                     std::max(1, rc.Height()), flags);
    if (w == nullptr) {
      std::fprintf(stderr, "zt toolkit: cannot create a window: %s\n", SDL_GetError());
      return false;
    }
    // From here on an X error about this window ends the program only while
    // we hold it; see x11_errors.h.
    WatchX11Window(w);
    NativeWindow nw{w, SDL_GetWindowID(w), popup, {}, false};
    m_windows[hWnd] = nw;
    m_byId[nw.id] = hWnd;
    // Owned windows (dialogs) stay above their owner: on X11 this makes the
    // window transient for it. Elsewhere it may fail, harmlessly. A pop-up
    // is above everything anyway.
    if (SDL_Window* owner = Native(g_host->Owner(hWnd)); owner && !popup)
      SDL_SetWindowModalFor(w, owner);
    // Hit testing may be unsupported (headless drivers); the window then
    // simply has no native drag or resize areas.
    SDL_SetWindowHitTest(w, &SdlBackend::HitTest, reinterpret_cast<void*>(hWnd));
    return true;
  }

  void DestroyNativeWindow(HWND hWnd) override {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) return;
    m_byId.erase(it->second.id);
    // We gave the keyboard to the pop-up ourselves; destroyed with it, it
    // would go nowhere (the server reverts it to none), so it goes back to
    // the owner first.
    if (it->second.popup && SDL_GetKeyboardFocus() == it->second.window) {
      SDL_Window* owner = Native(g_host->Owner(hWnd));
      if (owner != nullptr && (SDL_GetWindowFlags(owner) & SDL_WINDOW_SHOWN))
        SDL_SetWindowInputFocus(owner);
    }
    ReleaseX11Window(it->second.window);
    SDL_DestroyWindow(it->second.window);
    m_windows.erase(it);
  }

  void ShowNativeWindow(HWND hWnd, bool show, bool takeFocus) override {
    SDL_Window* w = Native(hWnd);
    if (w == nullptr) return;
    if (show) {
      SDL_ShowWindow(w);
      if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
      if (takeFocus) RaiseNativeWindow(hWnd);
    } else {
      SDL_HideWindow(w);
    }
  }

  void MoveNativeWindow(HWND hWnd, const RECT& rc) override {
    SDL_Window* w = Native(hWnd);
    if (w == nullptr) return;
    m_moving = true;
    SDL_SetWindowPosition(w, rc.left, rc.top);
    SDL_SetWindowSize(w, std::max(1, rc.Width()), std::max(1, rc.Height()));
    m_moving = false;
  }

  void SetNativeMinimumSize(HWND hWnd, SIZE minimum) override {
    // On X11 this is the minimum size of WM_NORMAL_HINTS, which the window
    // manager keeps for the user's own resizing too.
    if (SDL_Window* w = Native(hWnd))
      SDL_SetWindowMinimumSize(w, std::max(0, minimum.cx), std::max(0, minimum.cy));
  }

  void MinimizeNativeWindow(HWND hWnd) override {
    if (SDL_Window* w = Native(hWnd)) SDL_MinimizeWindow(w);
  }

  void RaiseNativeWindow(HWND hWnd) override {
    SDL_Window* w = Native(hWnd);
    if (w == nullptr || !(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) return;
    SDL_RaiseWindow(w);
    // No window manager hands the keyboard to an override-redirect window.
    if (IsPopup(hWnd)) SDL_SetWindowInputFocus(w);
  }

  void SetNativeTitle(HWND hWnd, const char* title) override {
    if (SDL_Window* w = Native(hWnd)) SDL_SetWindowTitle(w, title);
  }

  void SetNativeIcon(HWND hWnd, const TImageInfo& image) override {
    SDL_Window* w = Native(hWnd);
    if (w == nullptr || image.surface == nullptr) return;
    cairo_surface_flush(image.surface);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(image.surface), image.width, image.height, 32,
        cairo_image_surface_get_stride(image.surface), SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return;
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
  }

  void Present(HWND hWnd, cairo_surface_t* surface, const RECT& dirty, SIZE corner,
               bool transparent) override {
    SDL_Window* w = Native(hWnd);
    if (w == nullptr || surface == nullptr) return;
    // Shaped where the window system can: what lies outside the corners or
    // under transparent pixels shows what is beneath. Otherwise the corners
    // are painted black.
    const bool shapedHere = UpdateShape(hWnd, surface, corner, transparent);
    SDL_Surface* dst = SDL_GetWindowSurface(w);
    if (dst == nullptr) return;
    cairo_surface_flush(surface);
    int sw = cairo_image_surface_get_width(surface);
    int sh = cairo_image_surface_get_height(surface);
    RECT rc;
    if (!IntersectRect(&rc, dirty, RECT{0, 0, std::min(sw, dst->w), std::min(sh, dst->h)})) return;
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int srcStride = cairo_image_surface_get_stride(surface);
    if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
    SDL_ConvertPixels(rc.Width(), rc.Height(), SDL_PIXELFORMAT_ARGB8888,
                      src + rc.top * srcStride + rc.left * 4, srcStride, dst->format->format,
                      static_cast<unsigned char*>(dst->pixels) + rc.top * dst->pitch +
                          rc.left * dst->format->BytesPerPixel,
                      dst->pitch);
    if (!shapedHere && corner.cx > 0 && corner.cy > 0) ClearCorners(dst, corner);
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    SDL_Rect r{rc.left, rc.top, rc.Width(), rc.Height()};
    SDL_UpdateWindowSurfaceRects(w, &r, 1);
  }

  RECT WorkArea(HWND hWnd) override {
    int display = 0;
    if (SDL_Window* w = Native(hWnd)) display = std::max(0, SDL_GetWindowDisplayIndex(w));
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0)
      return RECT{0, 0, 1024, 768};
    return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  }

  void SetCursor(CursorShape shape) override {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (shape) {
      case CursorShape::kHand:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
      case CursorShape::kIBeam:
        id = SDL_SYSTEM_CURSOR_IBEAM;
        break;
      case CursorShape::kSizeWE:
        id = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
      case CursorShape::kSizeNS:
        id = SDL_SYSTEM_CURSOR_SIZENS;
        break;
      case CursorShape::kWait:
        id = SDL_SYSTEM_CURSOR_WAIT;
        break;
      case CursorShape::kArrow:
        break;
    }
    SDL_Cursor*& c = m_cursors[id];
    if (c == nullptr) c = SDL_CreateSystemCursor(id);
    if (c != nullptr) SDL_SetCursor(c);
  }

  void WaitEvents(int timeoutMs) override {
    if (AnyPopupShown() && (timeoutMs < 0 || timeoutMs > kPopupWaitSliceMs))
      timeoutMs = kPopupWaitSliceMs;
    SDL_Event ev;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeoutMs);
    if (!got) return;
    m_focusLost = false;
    do {
      Handle(ev);
    } while (SDL_PollEvent(&ev));
    if (m_focusLost) CheckFocusLeftProgram();
  }

  void WakeOnReadable(const std::vector<pollfd>& fds) override {
    if (fds.empty() && !m_fdWaker) return;
    if (!m_fdWaker) {
      // SDL_PushEvent may be called from any thread and ends SDL's wait.
      m_wakeEvent = SDL_RegisterEvents(1);
      const Uint32 type = m_wakeEvent;
      m_fdWaker = std::make_unique<ReadableFdWaker>([type] {
        SDL_Event ev{};
        ev.type = type;
        SDL_PushEvent(&ev);
      });
    }
    m_fdWaker->Arm(fds);
  }

  std::uint64_t NowMs() override { return SDL_GetTicks64() - m_start; }

  bool GetClipboard(std::string* text) override {
    char* got = SDL_GetClipboardText();
    if (got == nullptr) return false;
    *text = got;
    SDL_free(got);
    return true;
  }
  bool SetClipboard(const std::string& text) override {
    return SDL_SetClipboardText(text.c_str()) == 0;
  }

 private:
  SDL_Window* Native(HWND hWnd) {
    auto it = m_windows.find(hWnd);
    return it == m_windows.end() ? nullptr : it->second.window;
  }
  HWND ById(Uint32 id) {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
  }
  bool IsPopup(HWND hWnd) const {
    auto it = m_windows.find(hWnd);
    return it != m_windows.end() && it->second.popup;
  }
  bool AnyPopupShown() const {
    for (const auto& [h, nw] : m_windows)
      if (nw.popup && (SDL_GetWindowFlags(nw.window) & SDL_WINDOW_SHOWN)) return true;
    return false;
  }

  // A window of ours lost the keyboard. When none of ours has it now (the
  // events of one batch include the gain when it moved between two of
  // ours), the focus left the program: the toolkit's focus window hears it
  // as WM_KILLFOCUS, which closes an open menu or drop-down.
  void CheckFocusLeftProgram() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus != nullptr && ById(SDL_GetWindowID(focus)) != nullptr) return;
    IWindowBackendHost& ws = *g_host;
    if (ws.Focus() != nullptr) ws.SetFocus(nullptr, true);
  }

  static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* area, void* data) {
    HWND hWnd = reinterpret_cast<HWND>(data);
    IWindowBackendHost& ws = *g_host;
    // A window under a modal one is neither dragged nor resized.
    if (!ws.Exists(hWnd) || !ws.IsEnabled(hWnd)) return SDL_HITTEST_NORMAL;
    RECT rc = ws.ScreenRect(hWnd);
    ws.EnterNativeCallback();
    LRESULT ht = ws.Send(hWnd, WM_NCHITTEST, 0, MAKELPARAM(area->x + rc.left, area->y + rc.top));
    ws.LeaveNativeCallback();
    switch (ht) {
      case HTCAPTION:
        return SDL_HITTEST_DRAGGABLE;
      case HTLEFT:
        return SDL_HITTEST_RESIZE_LEFT;
      case HTRIGHT:
        return SDL_HITTEST_RESIZE_RIGHT;
      case HTTOP:
        return SDL_HITTEST_RESIZE_TOP;
      case HTBOTTOM:
        return SDL_HITTEST_RESIZE_BOTTOM;
      case HTTOPLEFT:
        return SDL_HITTEST_RESIZE_TOPLEFT;
      case HTTOPRIGHT:
        return SDL_HITTEST_RESIZE_TOPRIGHT;
      case HTBOTTOMLEFT:
        return SDL_HITTEST_RESIZE_BOTTOMLEFT;
      case HTBOTTOMRIGHT:
        return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
      default:
        return SDL_HITTEST_NORMAL;
    }
  }

  // Gives the window the shape of its visible part; false when the window
  // system cannot shape it (then nothing changes).
  bool UpdateShape(HWND hWnd, cairo_surface_t* surface, SIZE corner, bool transparent) {
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end()) return false;
    NativeWindow& nw = it->second;
    const bool wanted = transparent || (corner.cx > 0 && corner.cy > 0);
    if (!wanted) {
      if (nw.shaped) {
        ClearWindowShape(nw.window);
        nw.shaped = false;
        nw.shape.clear();
      }
      return true;
    }
    if (!CanShapeWindow(nw.window)) return false;
    const int sw = cairo_image_surface_get_width(surface);
    const int sh = cairo_image_surface_get_height(surface);
    std::vector<RECT> rects =
        transparent ? VisibleWindowRects(sw, sh, corner, cairo_image_surface_get_data(surface),
                                         cairo_image_surface_get_stride(surface))
                    : VisibleWindowRects(sw, sh, corner);
    if (nw.shaped && rects == nw.shape) return true;
    if (!SetWindowShapeRects(nw.window, rects)) return false;
    nw.shape = std::move(rects);
    nw.shaped = true;
    return true;
  }

  static void ClearCorners(SDL_Surface* dst, SIZE corner) {
    // Without a window shape the pixels outside the corner ellipses are
    // painted black.
    const int w = dst->w, h = dst->h, bpp = dst->format->BytesPerPixel;
    for (int y = 0; y < h; ++y) {
      const int n = CornerCut(y, w, h, corner);
      if (n == 0) continue;
      unsigned char* line = static_cast<unsigned char*>(dst->pixels) + y * dst->pitch;
      std::memset(line, 0, static_cast<size_t>(n) * bpp);
      std::memset(line + (w - n) * bpp, 0, static_cast<size_t>(n) * bpp);
    }
  }

  void Handle(const SDL_Event& ev) {
    IWindowBackendHost& ws = *g_host;
    switch (ev.type) {
      case SDL_QUIT:
        ws.PostQuit(0);
        break;
      case SDL_WINDOWEVENT: {
        HWND h = ById(ev.window.windowID);
        if (h == nullptr) break;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            ws.ExposeWindow(h);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MOVED: {
            if (m_moving) break;
            SDL_Window* w = Native(h);
            int x, y, cw, ch;
            SDL_GetWindowPosition(w, &x, &y);
            SDL_GetWindowSize(w, &cw, &ch);
            ws.Move(h, RECT{x, y, x + cw, y + ch}, true);
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            ws.OnNativeIconic(h, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (ws.IsIconic(h)) ws.OnNativeIconic(h, false);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            ws.Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!ws.IsEnabled(h)) {
              // A window under a modal one sends the user back to the modal one.
              // (The focus may have left the program meanwhile.)
              HWND modal = ws.ModalWindow() != nullptr ? ws.ModalWindow() : ws.Focus();
              if (modal != nullptr && modal != h) RaiseNativeWindow(modal);
              break;
            }
            ws.SetFocus(h, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focusLost = true;
            break;
          default:
            break;
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        // SDL ignores a press of a button it believes held. It comes to
        // believe that when the release went to a window destroyed in the
        // meantime (a drop-down closing on the press); the server knows
        // better, so ask it, and remember that the next press will be lost.
        if ((ev.motion.state & SDL_BUTTON_LMASK) &&
            !(SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK))
          m_staleLeft = true;
        HWND h = ById(ev.motion.windowID);
        if (h == nullptr) break;
        WPARAM keys = 0;
        if (ev.motion.state & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
        if (ev.motion.state & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
        ws.PostInput(h, WM_MOUSEMOVE, keys, MAKELPARAM(ev.motion.x, ev.motion.y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        HWND h = ById(ev.button.windowID);
        if (h == nullptr) break;
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        LPARAM lp = MAKELPARAM(ev.button.x, ev.button.y);
        if (ev.button.button == SDL_BUTTON_LEFT) {
          if (!down && m_staleLeft) {
            // The press SDL swallowed happened where the button is released.
            ws.PostInput(h, WM_LBUTTONDOWN, MK_LBUTTON, lp);
          }
          m_staleLeft = false;
          UINT msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          if (down && ev.button.clicks >= 2 && (ws.ClassStyle(h) & CS_DBLCLKS))
            msg = WM_LBUTTONDBLCLK;
          ws.PostInput(h, msg, down ? MK_LBUTTON : 0, lp);
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          ws.PostInput(h, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? MK_RBUTTON : 0, lp);
          if (!down) {
            RECT rc = ws.ScreenRect(h);
            ws.PostInput(h, WM_CONTEXTMENU, 0,
                         MAKELPARAM(ev.button.x + rc.left, ev.button.y + rc.top));
          }
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        HWND h = ById(ev.wheel.windowID);
        if (h == nullptr || ev.wheel.y == 0) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        RECT rc = ws.ScreenRect(h);
        int delta = ev.wheel.y * WHEEL_DELTA;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        ws.PostInput(h, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(mx + rc.left, my + rc.top));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        HWND h = ById(ev.key.windowID);
        if (h == nullptr) break;
        UINT vk = TranslateKey(ev.key.keysym.sym);
        if (vk == 0) break;
        bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
        if (ev.type == SDL_KEYDOWN && alt && vk == VK_F4) {
          ws.Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
          break;
        }
        ws.PostInput(h, ev.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk, 0);
        break;
      }
      case SDL_TEXTINPUT: {
        HWND h = ById(ev.text.windowID);
        if (h == nullptr) break;
        ForEachCodePoint(ev.text.text, [&](unsigned int cp) { ws.PostInput(h, WM_CHAR, cp, 0); });
        break;
      }
      default:
        break;
    }
  }

  std::map<HWND, NativeWindow> m_windows;
  std::map<Uint32, HWND> m_byId;
  std::map<int, SDL_Cursor*> m_cursors;
  std::uint64_t m_start = 0;
  bool m_reachesDisplay = false;
  bool m_moving = false;
  bool m_staleLeft = false;
  bool m_focusLost = false;
  // Ends SDL's wait when a descriptor the window system watches is readable.
  std::unique_ptr<ReadableFdWaker> m_fdWaker;
  Uint32 m_wakeEvent = 0;
};

}  // namespace

std::unique_ptr<IWindowBackend> CreateSdlBackend(IWindowBackendHost& host) {
  g_host = &host;
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->Init()) return nullptr;
  return backend;
}

}  // namespace zt
