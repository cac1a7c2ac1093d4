// The process-wide window system: window records by handle, the one
// message queue (posted messages, input, the quit message), window timers,
// keyboard focus between windows, repaint scheduling and the nested modal
// loops. Everything runs on the user-interface thread. Handles are never
// reused, so a message for a destroyed window is dropped, not misdelivered.
#pragma once

#include <cairo.h>
#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/gfx/ui_types.h"
#include "ui/toolkit/window/backend/window_backend.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_messages.h"

namespace zt {

class CWindowWnd;

struct QueuedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class WindowSystem : public IWindowBackendHost {
 public:
  static WindowSystem& Instance();

  IWindowBackend& Backend();
  bool IsHeadless();
  void ForceHeadless();
  // Whether windows were wanted on a display (no ForceHeadless, no
  // ZT_UI_HEADLESS) and none could be opened: the toolkit then runs
  // headless or on SDL's off-screen driver, which a program meant for a
  // user must not do.
  bool DisplayMissing();

  // Window life.
  HWND CreateWindowFor(CWindowWnd* wnd, HWND owner, const char* title, DWORD style, DWORD exStyle,
                       int x, int y, int cx, int cy, UINT classStyle);
  bool Destroy(HWND hWnd);
  // Forgets the window object (its destructor runs): no message reaches it.
  void Detach(HWND hWnd);
  bool Exists(HWND hWnd) const override;
  // Every window, in creation order.
  std::vector<HWND> Windows() const;
  CWindowWnd* WindowObject(HWND hWnd) const;
  // What the code that paints a window asks of the loop: a look at each
  // queued message for the window before it is dispatched (true: the
  // message was consumed), and bringing the window up to date (its layout)
  // before the modal hook looks at it. Empty members are skipped; the hooks
  // go with the window (Detach drops them). `client` names whoever set
  // them, for WindowClient.
  struct WindowHooks {
    void* client = nullptr;
    std::function<bool(const QueuedMessage& msg)> preTranslate;
    std::function<void()> prepare;
  };
  void SetWindowHooks(HWND hWnd, WindowHooks hooks);
  // The client of the window's hooks; null for none or no such window.
  void* WindowClient(HWND hWnd) const;
  // Runs `hook` whenever a message loop has nothing left to do and is about
  // to wait, after the hooks added before it.
  void AddIdleHook(std::function<void()> hook);

  // Messages.
  LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Post(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostQuit(int exitCode) override;
  // Native input: like Post, but input for a disabled window is dropped at
  // dispatch. Mouse positions also update the cursor position.
  void PostInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Next message without waiting (queue, then due timers, then repaints);
  // false when there is nothing to do.
  bool Peek(QueuedMessage& out);
  // Next message, waiting as needed; false for the quit message.
  bool Get(QueuedMessage& out);
  void Dispatch(const QueuedMessage& msg);
  // Runs the outermost loop; returns the quit code.
  int RunLoop();
  // Runs a modal loop for hWnd (see CWindowWnd::ShowModal).
  UINT RunModal(HWND hWnd);
  // The modal hook: called with the modal window when a modal loop starts
  // (the window shown, its owner disabled) and whenever that loop has
  // nothing left to do and would wait. Tests inject input from it.
  enum class ModalPhase { kStarted, kIdle };
  using ModalHook = std::function<void(HWND modal, ModalPhase phase)>;
  // Installs `hook` (empty: none); returns the previous one.
  ModalHook SetModalHook(ModalHook hook);
  // The innermost window running a modal loop, null outside of one.
  HWND ModalWindow() const override { return m_modal.empty() ? nullptr : m_modal.back()->hwnd; }
  void PumpUntilIdle();

  // File descriptors the loops wait for beside native events and timers:
  // `onReady` runs on this thread, between messages, whenever fd is ready
  // for `events` (poll's: POLLIN, POLLPRI) or in error, and reads what is
  // there (or unwatches it). One callback per fd.
  void WatchFd(int fd, short events, std::function<void()> onReady);
  void UnwatchFd(int fd);

  // Default processing of CWindowWnd::HandleMessage.
  LRESULT DefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Timers.
  void SetTimer(HWND hWnd, UINT_PTR id, UINT elapse);
  void KillTimer(HWND hWnd, UINT_PTR id);
  std::uint64_t NowMs();
  void AdvanceVirtualTime(unsigned int ms);

  // Painting.
  void InvalidateWindow(HWND hWnd);
  // The native window lost its pixels: the next WM_PAINT (wParam 1) presents
  // the whole surface again.
  void ExposeWindow(HWND hWnd) override;
  // `transparent`: the surface's alpha shapes the window (window_shape.h).
  void Present(HWND hWnd, cairo_surface_t* surface, const RECT& dirty, bool transparent);

  // State and geometry.
  DWORD Style(HWND hWnd) const;
  void SetStyle(HWND hWnd, DWORD style);
  DWORD ExStyle(HWND hWnd) const;
  void SetExStyle(HWND hWnd, DWORD style);
  RECT ScreenRect(HWND hWnd) const override;
  bool Move(HWND hWnd, const RECT& screenRect, bool fromNative = false) override;
  bool IsIconic(HWND hWnd) const override;
  bool IsZoomed(HWND hWnd) const;
  bool IsVisible(HWND hWnd) const;
  bool IsEnabled(HWND hWnd) const override;
  bool Enable(HWND hWnd, bool enable);
  void Show(HWND hWnd, bool show, bool takeFocus);
  void Minimize(HWND hWnd);
  // The window manager minimised or restored the native window.
  void OnNativeIconic(HWND hWnd, bool iconic) override;
  void Maximize(HWND hWnd);
  void Restore(HWND hWnd);
  HWND Owner(HWND hWnd) const override;
  HWND Focus() const override { return m_focus; }
  // Drops the user's input that waits in the queue (and in the windowing
  // system's own), for a program that was busy and refuses what came
  // meanwhile; the modifier keys' state still follows the dropped keys.
  void DiscardQueuedInput();
  // Modifier keys held, from the key messages dispatched so far.
  bool IsKeyDown(UINT vk) const;
  std::string ClipboardText();
  void SetClipboardText(const std::string& text);
  void SetFocus(HWND hWnd, bool fromNative = false) override;
  void SetRoundRegion(HWND hWnd, SIZE corner);
  void SetTitle(HWND hWnd, const char* title);
  std::string Title(HWND hWnd) const;
  POINT CursorPos() const { return m_cursor; }
  // See WindowFromPoint in window_api.h.
  HWND WindowFromPoint(POINT screen) const;
  void SetCursorPos(POINT pt) { m_cursor = pt; }
  RECT WorkArea(HWND hWnd);
  void SetHeadlessWorkArea(const RECT& rc) { m_headlessWorkArea = rc; }
  RECT HeadlessWorkArea() const { return m_headlessWorkArea; }
  UINT ClassStyle(HWND hWnd) const override;
  // True while a backend calls back from inside the native event pump (hit
  // testing): handlers must not start layouts or notifications then.
  bool InNativeCallback() const { return m_inNativeCallback > 0; }
  void EnterNativeCallback() override { ++m_inNativeCallback; }
  void LeaveNativeCallback() override { --m_inNativeCallback; }

 private:
  struct Record {
    CWindowWnd* wnd = nullptr;
    HWND owner = nullptr;
    WindowHooks hooks;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = 0;
    RECT rect;         // screen coordinates
    RECT restoreRect;  // before maximising
    bool visible = false;
    bool enabled = true;
    bool iconic = false;
    bool zoomed = false;
    bool needPaint = false;
    bool needFullPresent = false;
    bool destroying = false;
    bool popup = false;  // created as a pop-up (IsPopupWindowStyle)
    SIZE roundCorner;
  };
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    std::uint64_t due;
  };
  struct ModalFrame {
    HWND hwnd;
    UINT result;
  };

  WindowSystem();
  Record* Find(HWND hWnd);
  const Record* Find(HWND hWnd) const;
  bool FireDueTimers();
  // Waits until something may have happened: native events, or (headless)
  // the virtual clock moved to the next timer. False when nothing can ever
  // happen again (headless, no timers).
  bool WaitForWork();
  bool PaintOne();
  // Runs the callbacks of the watched descriptors that are readable within
  // timeoutMs (-1: until one is); whether any ran.
  bool ServiceReadyFds(int timeoutMs);
  static bool IsInputMessage(UINT msg);
  void SendSize(HWND hWnd, WPARAM kind);

  std::unique_ptr<IWindowBackend> m_backend;
  bool m_forceHeadless = false;
  bool m_headlessAsked = false;
  std::uintptr_t m_nextHandle = 0x1000;
  std::map<HWND, Record> m_windows;
  // Front first: windows as they were last shown or activated.
  std::vector<HWND> m_zOrder;
  void BringToFront(HWND hWnd);
  std::deque<QueuedMessage> m_queue;
  std::vector<Timer> m_timers;
  struct FdWatch {
    short events;
    std::function<void()> onReady;
  };
  std::map<int, FdWatch> m_fdWatches;
  std::vector<pollfd> WatchedFds() const;
  std::vector<ModalFrame*> m_modal;
  ModalHook m_modalHook;
  std::vector<std::function<void()>> m_idleHooks;
  std::uint64_t m_activity = 0;  // messages dispatched so far
  int m_inNativeCallback = 0;
  bool m_quitPending = false;
  int m_quitCode = 0;
  HWND m_focus = nullptr;
  bool m_shiftDown = false;
  bool m_controlDown = false;
  bool m_altDown = false;
  std::string m_clipboard;  // the clipboard of a backend without one
  POINT m_cursor;
  RECT m_headlessWorkArea{0, 0, 1920, 1040};
};

}  // namespace zt
