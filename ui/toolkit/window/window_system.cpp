/*
 * Keeps one record per window, keyed by handle, and moves messages between the backend, the timers
 * and the window objects. Native input and posted messages share one queue; Peek drains it first,
 * then queues due timers, then repaints, and Dispatch passes a message on to Send, which calls the
 * window object. RunLoop, RunModal and PumpUntilIdle are built on Peek and Dispatch, and the first
 * two block in WaitForWork when Peek finds nothing. State changes such as Move, Show and SetFocus
 * update the record, tell the backend and send the matching messages. A handler may destroy
 * windows, so a Record pointer has to be looked up again after a Send.
 */
#include "ui/toolkit/window/window_system.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/toolkit/window/window_wnd.h"

namespace zt {

namespace {

constexpr int kDefaultX = 100;
constexpr int kDefaultY = 100;
constexpr int kDefaultCx = 640;
constexpr int kDefaultCy = 480;

}  // namespace

WindowSystem& WindowSystem::Instance() {
  // The object is never deleted, so static destructors that run at exit can still call it.
  static WindowSystem* system = new WindowSystem();  // lives to process exit
  return *system;
}

WindowSystem::WindowSystem() = default;

void WindowSystem::ForceHeadless() {
  // Has an effect only before the backend exists. The first call that reaches Backend(), even
  // IsHeadless(), settles the choice for the rest of the process.
  if (!m_backend) m_forceHeadless = true;
}

IWindowBackend& WindowSystem::Backend() {
  if (!m_backend) {
    const char* env = std::getenv("ZT_UI_HEADLESS");
    // An unset or empty variable, or one whose first character is '0', leaves the display on; "1"
    // or "yes" asks for headless.
    bool headless = m_forceHeadless || (env != nullptr && env[0] != '\0' && env[0] != '0');
    // Stays false when the headless backend is only the fallback for a failed SDL start, which is
    // how DisplayMissing tells the two cases apart.
    m_headlessAsked = headless;
    if (!headless) m_backend = CreateSdlBackend(*this);
    if (!m_backend) m_backend = CreateHeadlessBackend();
  }
  return *m_backend;
}

bool WindowSystem::IsHeadless() { return Backend().IsHeadless(); }

// Backend() has to be evaluated first: creating the backend is what sets m_headlessAsked.
bool WindowSystem::DisplayMissing() { return !Backend().ReachesDisplay() && !m_headlessAsked; }

// The pointer stays valid while other windows come and go, because std::map does not move its
// nodes. Only erasing this window's own record invalidates it.
WindowSystem::Record* WindowSystem::Find(HWND hWnd) {
  auto it = m_windows.find(hWnd);
  return it == m_windows.end() ? nullptr : &it->second;
}

const WindowSystem::Record* WindowSystem::Find(HWND hWnd) const {
  auto it = m_windows.find(hWnd);
  return it == m_windows.end() ? nullptr : &it->second;
}

HWND WindowSystem::CreateWindowFor(CWindowWnd* wnd, HWND owner, const char* title, DWORD style,
                                   DWORD exStyle, int x, int y, int cx, int cy, UINT classStyle) {
  // An owner that no longer exists is treated as none, so the window is still created.
  if (owner != nullptr && !Exists(owner)) owner = nullptr;
  // Each default is applied on its own. With all four left to default the window gets the
  // rectangle 100, 100, 740, 580.
  if (cx == CW_USEDEFAULT) cx = kDefaultCx;
  if (cy == CW_USEDEFAULT) cy = kDefaultCy;
  if (x == CW_USEDEFAULT) x = kDefaultX;
  if (y == CW_USEDEFAULT) y = kDefaultY;
  HWND hWnd = reinterpret_cast<HWND>(m_nextHandle);
  // The counter moves on even if creation fails below, so a failed handle is not given out again.
  // The first two handles are 0x1000 and 0x1010.
  m_nextHandle += 0x10;
  Record rec;
  rec.wnd = wnd;
  rec.owner = owner;
  rec.title = title ? title : "";
  // Visibility lives in Record::visible, which starts out false; Style() adds the bit back once
  // Show has set it.
  rec.style = style & ~WS_VISIBLE;
  rec.exStyle = exStyle;
  rec.classStyle = classStyle;
  // Decided by the styles the window is created with: the window base takes
  // the caption off dialogs later, which does not make them pop-ups.
  rec.popup = IsPopupWindowStyle(style, exStyle);
  // Negative sizes count as 0, so right and bottom never lie before left and top.
  rec.rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  rec.restoreRect = rec.rect;
  // The record is in the map before the native window is made, so lookups by handle already work
  // during that call. A failure takes it out again.
  m_windows[hWnd] = rec;
  if (!Backend().CreateNativeWindow(hWnd, rec.title.c_str(), rec.rect, style, exStyle)) {
    m_windows.erase(hWnd);
    return nullptr;
  }
  return hWnd;
}

// The record stays until Destroy, so the handle still exists and keeps its geometry and owner, but
// Send returns 0 for it.
void WindowSystem::Detach(HWND hWnd) {
  if (Record* r = Find(hWnd)) {
    r->wnd = nullptr;
    r->hooks = WindowHooks{};
  }
}

bool WindowSystem::Exists(HWND hWnd) const { return Find(hWnd) != nullptr; }

std::vector<HWND> WindowSystem::Windows() const {
  // Handles grow with every window, so their order is the creation order.
  std::vector<HWND> out;
  for (const auto& [h, rec] : m_windows) out.push_back(h);
  return out;
}

CWindowWnd* WindowSystem::WindowObject(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->wnd : nullptr;
}

// Replaces the whole set of hooks; a member left empty in the new set clears the earlier one.
// Hooks for an unknown window are dropped.
void WindowSystem::SetWindowHooks(HWND hWnd, WindowHooks hooks) {
  if (Record* r = Find(hWnd)) r->hooks = std::move(hooks);
}

void* WindowSystem::WindowClient(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->hooks.client : nullptr;
}

void WindowSystem::AddIdleHook(std::function<void()> hook) {
  m_idleHooks.push_back(std::move(hook));
}

bool WindowSystem::Destroy(HWND hWnd) {
  Record* r = Find(hWnd);
  if (r == nullptr || r->destroying) return false;
  // Stops recursion: a handler that destroys this window again while it goes down gets false, and
  // so does a loop in the ownership chain.
  r->destroying = true;
  // Owned windows go first, as their owner disappears.
  std::vector<HWND> owned;
  // The handles are collected first because the recursive calls erase entries from m_windows,
  // which would break this iteration. One that a handler has already destroyed makes its call
  // return false.
  for (auto& [h, rec] : m_windows)
    if (rec.owner == hWnd) owned.push_back(h);
  for (HWND h : owned) Destroy(h);

  HWND owner = r->owner;
  // Noted before any handler runs, since WM_DESTROY may move the focus and m_focus is cleared
  // further down.
  bool hadFocus = (m_focus == hWnd);
  Send(hWnd, WM_DESTROY, 0, 0);
  Backend().DestroyNativeWindow(hWnd);
  // Runs after WM_DESTROY, so timers and messages the handler added for this window go too.
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                [hWnd](const Timer& t) { return t.hwnd == hWnd; }),
                 m_timers.end());
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                               [hWnd](const QueuedMessage& m) { return m.hwnd == hWnd; }),
                m_queue.end());
  // The WM_DESTROY handler may have detached the object, so the pointer is read afresh. A detached
  // window gets neither WM_NCDESTROY nor OnFinalMessage.
  r = Find(hWnd);
  CWindowWnd* wnd = r ? r->wnd : nullptr;
  if (wnd != nullptr) wnd->HandleMessage(WM_NCDESTROY, 0, 0);
  // The record is gone before OnFinalMessage runs, so the object may delete itself there while no
  // record points to it any more.
  m_windows.erase(hWnd);
  m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), hWnd), m_zOrder.end());
  // Cleared directly and not through SetFocus: the window is already gone and cannot take a
  // WM_KILLFOCUS.
  if (m_focus == hWnd) m_focus = nullptr;
  if (wnd != nullptr) {
    wnd->m_windowHandle = nullptr;
    wnd->OnFinalMessage(hWnd);  // may delete wnd
  }
  // The owner takes the focus back when a window it owns goes away.
  if (hadFocus && owner != nullptr && Exists(owner)) {
    SetFocus(owner);
    Backend().RaiseNativeWindow(owner);
  }
  return true;
}

// Calls the window object at once, past the queue and the preTranslate hook. An unknown or
// detached window yields 0.
LRESULT WindowSystem::Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Record* r = Find(hWnd);
  if (r == nullptr || r->wnd == nullptr) return 0;
  if (msg == WM_CLOSE) {
    // The wParam of WM_CLOSE becomes the result of the modal loop on that window, so closing with
    // 2 makes RunModal return 2. It is stored before the handler runs because the handler may
    // destroy the window. Later closes overwrite earlier ones.
    for (ModalFrame* f : m_modal)
      if (f->hwnd == hWnd) f->result = static_cast<UINT>(wParam);
  }
  return r->wnd->HandleMessage(msg, wParam, lParam);
}

// A null handle is accepted: such a message comes out of Peek, but Dispatch delivers it to no
// window.
bool WindowSystem::Post(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd != nullptr && !Exists(hWnd)) return false;
  m_queue.push_back(QueuedMessage{hWnd, msg, wParam, lParam});
  return true;
}

void WindowSystem::PostQuit(int exitCode) {
  m_queue.push_back(QueuedMessage{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

void WindowSystem::PostInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Exists(hWnd)) return;
  // Mouse messages carry client coordinates, so the window's corner is added: (5, 7) in a window
  // at (100, 100) puts the cursor at (105, 107). WM_MOUSEWHEEL is left out because its lParam
  // already holds screen coordinates.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT rc = ScreenRect(hWnd);
    m_cursor = POINT{pt.x + rc.left, pt.y + rc.top};
  }
  m_queue.push_back(QueuedMessage{hWnd, msg, wParam, lParam});
}

bool WindowSystem::IsInputMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_KEYDOWN || msg == WM_KEYUP ||
         msg == WM_CHAR || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_CONTEXTMENU;
}

bool WindowSystem::FireDueTimers() {
  if (m_timers.empty()) return false;
  std::uint64_t now = NowMs();
  bool fired = false;
  for (Timer& t : m_timers) {
    if (t.due > now) continue;
    // A timer that fell behind fires once, not once per missed period.
    t.due = now + std::max<UINT>(t.elapse, 1);
    m_queue.push_back(QueuedMessage{t.hwnd, WM_TIMER, t.id, 0});
    fired = true;
  }
  return fired;
}

bool WindowSystem::PaintOne() {
  for (auto& [h, rec] : m_windows) {
    if (!rec.needPaint) continue;
    // Both flags are cleared before the send, so an invalidation made while painting is kept for
    // another round.
    rec.needPaint = false;
    WPARAM full = rec.needFullPresent ? 1 : 0;
    rec.needFullPresent = false;
    HWND hWnd = h;
    Send(hWnd, WM_PAINT, full, 0);
    // Returns straight after one window: the handler may have changed m_windows, so the iteration
    // must not go on.
    return true;
  }
  return false;
}

bool WindowSystem::Peek(QueuedMessage& out) {
  // A quit that PumpUntilIdle held back comes out ahead of everything queued, and only once.
  if (m_quitPending) {
    m_quitPending = false;
    out = QueuedMessage{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0};
    return true;
  }
  for (;;) {
    if (!m_queue.empty()) {
      out = m_queue.front();
      m_queue.pop_front();
      return true;
    }
    // Due timers only fill the queue, so the loop goes round to take the tick from it. Repaints
    // are sent directly and never returned to the caller; looping again picks up whatever the
    // paint handler posted.
    if (FireDueTimers()) continue;
    if (PaintOne()) continue;
    return false;
  }
}

bool WindowSystem::WaitForWork() {
  // By index: a hook may add another while it runs.
  for (std::size_t i = 0; i < m_idleHooks.size(); ++i) {
    // Copied, because a hook that adds another may make the vector reallocate and move the
    // function that is running.
    std::function<void()> hook = m_idleHooks[i];
    hook();
  }
  // Looking at the windows may have laid one out and queued its messages.
  if (!m_queue.empty()) return true;
  for (const auto& [h, rec] : m_windows)
    if (rec.needPaint) return true;
  int timeout = -1;
  if (!m_timers.empty()) {
    std::uint64_t now = NowMs();
    std::uint64_t next = UINT64_MAX;
    for (const Timer& t : m_timers) next = std::min(next, t.due);
    // A timer already overdue gives 0, and -1 means no timer limits the wait. The cap of 1 << 30
    // keeps the value within an int; waking early is harmless, as the loop just computes the
    // timeout again.
    timeout = next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 1 << 30));
  }
  if (!m_fdWatches.empty() && ServiceReadyFds(0)) return true;
  if (Backend().IsHeadless()) {
    // Without timers the virtual clock has nowhere to go, so only a watched descriptor can bring
    // work and poll blocks for it. With no descriptor either, the false ends the message loop.
    if (timeout < 0) return !m_fdWatches.empty() && ServiceReadyFds(-1);
    // Headless time jumps instead of passing: with the next timer 500 ms away the clock moves by
    // 500, and the next Peek finds that timer due.
    AdvanceVirtualTime(static_cast<unsigned>(timeout));
    return true;
  }
  // The list is handed over before each wait, so WatchFd need not tell the backend. A descriptor
  // that ends the wait has its callback run by the poll at the start of a later WaitForWork, once
  // the queue is empty.
  Backend().WakeOnReadable(WatchedFds());
  Backend().WaitEvents(timeout);
  return true;
}

// Watching a descriptor again replaces its events and callback. The descriptor is not closed here;
// that stays with the caller.
void WindowSystem::WatchFd(int fd, short events, std::function<void()> onReady) {
  if (fd < 0) return;
  m_fdWatches[fd] = FdWatch{events, std::move(onReady)};
}

std::vector<pollfd> WindowSystem::WatchedFds() const {
  std::vector<pollfd> fds;
  for (const auto& [fd, watch] : m_fdWatches) fds.push_back(pollfd{fd, watch.events, 0});
  return fds;
}

void WindowSystem::UnwatchFd(int fd) {
  m_fdWatches.erase(fd);
  // The backend's wait stops watching it before the caller closes it.
  if (!IsHeadless()) Backend().WakeOnReadable(WatchedFds());
}

bool WindowSystem::ServiceReadyFds(int timeoutMs) {
  std::vector<pollfd> polled = WatchedFds();
  if (polled.empty() || poll(polled.data(), polled.size(), timeoutMs) <= 0) return false;
  bool ran = false;
  for (const pollfd& p : polled) {
    if (p.revents == 0) continue;
    // A callback may unwatch any descriptor, its own among them.
    const auto found = m_fdWatches.find(p.fd);
    if (found == m_fdWatches.end()) continue;
    // Copied so that a callback that unwatches its own descriptor does not destroy the function it
    // is running in.
    std::function<void()> onReady = found->second.onReady;
    onReady();
    ran = true;
  }
  return ran;
}

bool WindowSystem::Get(QueuedMessage& out) {
  for (;;) {
    // On WM_QUIT the result is false, but `out` is still filled in, and RunLoop reads the exit
    // code from it.
    if (Peek(out)) return out.message != WM_QUIT;
    if (!WaitForWork()) {
      // Nothing can ever happen again: end the loop instead of hanging.
      std::fprintf(stderr, "zt toolkit: headless message loop idle with nothing to wait for\n");
      out = QueuedMessage{nullptr, WM_QUIT, static_cast<WPARAM>(-1), 0};
      return false;
    }
  }
}

void WindowSystem::Dispatch(const QueuedMessage& msg) {
  ++m_activity;
  // Modifier state is tracked before the checks below, so a Shift release aimed at a disabled or
  // destroyed window still counts as released.
  if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
    const bool down = msg.message == WM_KEYDOWN;
    if (msg.wParam == VK_SHIFT) m_shiftDown = down;
    if (msg.wParam == VK_CONTROL) m_controlDown = down;
    if (msg.wParam == VK_MENU) m_altDown = down;
  }
  if (msg.hwnd == nullptr) return;
  // The window may have been destroyed since the message was queued; the message is then dropped.
  Record* r = Find(msg.hwnd);
  if (r == nullptr) return;
  if (IsInputMessage(msg.message) && !r->enabled) return;
  if (IsInputMessage(msg.message) && msg.message != WM_MOUSEMOVE && msg.message != WM_MOUSEWHEEL &&
      m_focus != msg.hwnd &&
      (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
       msg.message == WM_LBUTTONDBLCLK)) {
    // A click activates the window it lands in.
    SetFocus(msg.hwnd);
    // The focus handlers run inside SetFocus and may close the clicked window, and the record is
    // used right below.
    if (!Exists(msg.hwnd)) return;
  }
  // Copied: the hook may destroy the window and its record with it.
  if (std::function<bool(const QueuedMessage&)> preTranslate = Find(msg.hwnd)->hooks.preTranslate;
      preTranslate && preTranslate(msg))
    return;
  Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int WindowSystem::RunLoop() {
  QueuedMessage msg;
  while (Get(msg)) Dispatch(msg);
  // Going through intptr_t brings a negative code back: PostQuit(-1) stores a huge unsigned value,
  // which turns into -1 again here.
  return static_cast<int>(static_cast<std::intptr_t>(msg.wParam));
}

WindowSystem::ModalHook WindowSystem::SetModalHook(ModalHook hook) {
  ModalHook old = std::move(m_modalHook);
  m_modalHook = std::move(hook);
  return old;
}

// Blocks until the window is destroyed, a quit message arrives or nothing can happen any more.
// Returns the wParam of the last WM_CLOSE sent to the window, or 0 if there was none. Loops may
// nest, as a handler run by Dispatch can call this again.
UINT WindowSystem::RunModal(HWND hWnd) {
  Record* r = Find(hWnd);
  if (r == nullptr) return 0;
  HWND owner = r->owner;
  ModalFrame frame{hWnd, 0};
  // The frame lives on this stack frame, so it must leave m_modal before the function returns.
  // Send writes the result through this pointer.
  m_modal.push_back(&frame);
  Show(hWnd, true, true);
  if (owner != nullptr) Enable(owner, false);
  // The hook is copied for each call: it may replace itself while it runs.
  auto callHook = [this, hWnd](ModalPhase phase) {
    if (!m_modalHook) return false;
    ModalHook hook = m_modalHook;
    hook(hWnd, phase);
    return true;
  };
  if (Exists(hWnd) && m_modalHook) {
    // The hook finds the window laid out, so control positions are final.
    if (std::function<void()> prepare = Find(hWnd)->hooks.prepare) prepare();
    if (Exists(hWnd)) callHook(ModalPhase::kStarted);
  }
  bool quit = false;
  int quitCode = 0;
  QueuedMessage msg;
  while (Exists(hWnd)) {
    bool got = Peek(msg);
    // Nothing to do: the hook may act (inject input, close the window)
    // before the loop waits.
    if (!got) {
      // If the hook injects a click and pumps it itself, the queue is empty again afterwards, yet
      // m_activity has grown. That difference shows that the hook did something.
      const std::uint64_t before = m_activity;
      if (callHook(ModalPhase::kIdle)) {
        if (!Exists(hWnd)) break;
        got = Peek(msg);
        // A hook that acted (its input was handled inside the call) gets the
        // next idle turn before the loop waits.
        if (!got && m_activity != before) continue;
      }
    }
    if (!got) {
      if (WaitForWork()) continue;
      // Headless and nothing can ever happen: the loop ends with the result
      // so far. No quit message was posted, so none is passed on.
      std::fprintf(stderr, "zt toolkit: headless modal loop idle with nothing to wait for\n");
      break;
    }
    if (msg.message == WM_QUIT) {
      quit = true;
      quitCode = static_cast<int>(static_cast<std::intptr_t>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
  m_modal.erase(std::find(m_modal.begin(), m_modal.end(), &frame));
  if (owner != nullptr && Exists(owner)) {
    Enable(owner, true);
    // A window that outlives the loop, after a quit or an idle end, keeps the focus; the owner is
    // only enabled again.
    if (!Exists(hWnd)) {
      SetFocus(owner);
      Backend().RaiseNativeWindow(owner);
    }
  }
  // A quit message posted while the modal loop ran belongs to the outermost
  // loop: it is passed on, exactly once.
  if (quit) PostQuit(quitCode);
  return frame.result;
}

void WindowSystem::PumpUntilIdle() {
  QueuedMessage msg;
  while (Peek(msg)) {
    if (msg.message == WM_QUIT) {
      // The quit is set aside for the next Peek and messages behind it stay queued. Another
      // PumpUntilIdle then stops at once and sets it aside again.
      m_quitPending = true;
      m_quitCode = static_cast<int>(static_cast<std::intptr_t>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

LRESULT WindowSystem::DefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_CLOSE:
      Destroy(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before the comparison.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Goes through Send and not straight to Destroy, so the window can handle or refuse the
          // close. The wParam of 0 makes the modal result 0.
          Send(hWnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          Minimize(hWnd);
          return 0;
        case SC_MAXIMIZE:
          Maximize(hWnd);
          return 0;
        case SC_RESTORE:
          Restore(hWnd);
          return 0;
        default:
          return 0;
      }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCACTIVATE:
      return 1;
    default:
      return 0;
  }
}

void WindowSystem::SetTimer(HWND hWnd, UINT_PTR id, UINT elapse) {
  if (!Exists(hWnd)) return;
  std::uint64_t due = NowMs() + std::max<UINT>(elapse, 1);
  // Setting an existing id again restarts that timer instead of adding a second one. A tick
  // already in the queue stays there.
  for (Timer& t : m_timers) {
    if (t.hwnd == hWnd && t.id == id) {
      t.elapse = elapse;
      t.due = due;
      return;
    }
  }
  m_timers.push_back(Timer{hWnd, id, elapse, due});
}

void WindowSystem::KillTimer(HWND hWnd, UINT_PTR id) {
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; }),
                 m_timers.end());
  // A tick already queued for a killed timer must not arrive afterwards.
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                               [&](const QueuedMessage& m) {
                                 return m.hwnd == hWnd && m.message == WM_TIMER && m.wParam == id;
                               }),
                m_queue.end());
}

std::uint64_t WindowSystem::NowMs() { return Backend().NowMs(); }

void WindowSystem::InvalidateWindow(HWND hWnd) {
  // Only sets a flag, so repeated invalidations before the next idle moment end in a single
  // WM_PAINT.
  if (Record* r = Find(hWnd)) r->needPaint = true;
}

void WindowSystem::ExposeWindow(HWND hWnd) {
  if (Record* r = Find(hWnd)) {
    r->needPaint = true;
    r->needFullPresent = true;
  }
}

void WindowSystem::Present(HWND hWnd, cairo_surface_t* surface, const RECT& dirty,
                           bool transparent) {
  Record* r = Find(hWnd);
  if (r == nullptr || !r->visible || r->iconic) return;
  // A maximised window is presented with square corners; its stored corner size is used again once
  // it is restored.
  Backend().Present(hWnd, surface, dirty, r->zoomed ? SIZE{} : r->roundCorner, transparent);
}

DWORD WindowSystem::Style(HWND hWnd) const {
  const Record* r = Find(hWnd);
  if (r == nullptr) return 0;
  // The state bits are built from the record's flags on each call, so a disabled, visible window
  // reports WS_VISIBLE and WS_DISABLED on top of its stored style.
  DWORD s = r->style;
  if (r->visible) s |= WS_VISIBLE;
  if (!r->enabled) s |= WS_DISABLED;
  if (r->iconic) s |= WS_MINIMIZE;
  if (r->zoomed) s |= WS_MAXIMIZE;
  return s;
}

void WindowSystem::SetStyle(HWND hWnd, DWORD style) {
  // State bits are stripped, so a caller that reads Style(), changes one bit and writes it back
  // does not freeze the state of that moment into the stored style.
  if (Record* r = Find(hWnd))
    r->style = style & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
}

DWORD WindowSystem::ExStyle(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->exStyle : 0;
}

void WindowSystem::SetExStyle(HWND hWnd, DWORD style) {
  if (Record* r = Find(hWnd)) r->exStyle = style;
}

RECT WindowSystem::ScreenRect(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->rect : RECT{};
}

void WindowSystem::SendSize(HWND hWnd, WPARAM kind) {
  RECT rc = ScreenRect(hWnd);
  // A minimised window reports size 0; otherwise lParam packs the width in the low word and the
  // height in the high word.
  Send(hWnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(rc.Width(), rc.Height()));
  InvalidateWindow(hWnd);
}

bool WindowSystem::Move(HWND hWnd, const RECT& screenRect, bool fromNative) {
  Record* r = Find(hWnd);
  if (r == nullptr) return false;
  RECT rc = screenRect;
  // The window's minimum and maximum track sizes hold for every size change.
  MINMAXINFO info{};
  info.ptMaxTrackSize = POINT{1 << 15, 1 << 15};
  Send(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  r = Find(hWnd);
  if (r == nullptr) return false;
  // The left and top edges stay put while the size is fitted: a width of 120 against a minimum of
  // 200 becomes 200. If the minimum exceeds the maximum, the minimum wins, since the upper bound
  // is raised to it.
  int cx = std::clamp(rc.Width(), std::max(0, info.ptMinTrackSize.x),
                      std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  int cy = std::clamp(rc.Height(), std::max(0, info.ptMinTrackSize.y),
                      std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
  rc.right = rc.left + cx;
  rc.bottom = rc.top + cy;
  bool sized = rc.Width() != r->rect.Width() || rc.Height() != r->rect.Height();
  r->rect = rc;
  // A move reported by the native window is not echoed back unless the limits changed the
  // rectangle; then the native window has to be corrected.
  if (!fromNative || !(rc == screenRect)) Backend().MoveNativeWindow(hWnd, rc);
  if (sized) SendSize(hWnd, r->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED);
  return true;
}

bool WindowSystem::IsIconic(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r && r->iconic;
}

bool WindowSystem::IsZoomed(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r && r->zoomed;
}

bool WindowSystem::IsVisible(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r && r->visible;
}

bool WindowSystem::IsEnabled(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r && r->enabled;
}

bool WindowSystem::Enable(HWND hWnd, bool enable) {
  Record* r = Find(hWnd);
  if (r == nullptr) return false;
  bool was = r->enabled;
  r->enabled = enable;
  // Sent only on a real change. The old state is kept in a local because the handler may destroy
  // the record before the return, which tells whether the window was disabled before.
  if (was != enable) Send(hWnd, WM_ENABLE, enable ? 1 : 0, 0);
  return !was;
}

void WindowSystem::Show(HWND hWnd, bool show, bool takeFocus) {
  Record* r = Find(hWnd);
  if (r == nullptr) return;
  // WM_SHOWWINDOW goes out only on a change, but showing a visible window again still raises and
  // repaints it.
  bool changed = r->visible != show;
  r->visible = show;
  // The window's layout is loaded by now: its minimum track size goes to
  // the window manager before the window is mapped, so that no resize by
  // hand makes it smaller than its layout allows.
  if (show && !r->popup) {
    MINMAXINFO info{};
    Send(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    r = Find(hWnd);
    if (r == nullptr) return;
    Backend().SetNativeMinimumSize(hWnd, SIZE{info.ptMinTrackSize.x, info.ptMinTrackSize.y});
  }
  Backend().ShowNativeWindow(hWnd, show, takeFocus);
  if (changed) Send(hWnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (show) {
    BringToFront(hWnd);
    InvalidateWindow(hWnd);
    if (takeFocus) SetFocus(hWnd);
  } else if (m_focus == hWnd) {
    HWND owner = Owner(hWnd);
    if (owner != nullptr) SetFocus(owner);
  }
}

void WindowSystem::Minimize(HWND hWnd) {
  Record* r = Find(hWnd);
  if (r == nullptr || r->iconic) return;
  // Set before the backend is called, so a report of the same state through OnNativeIconic returns
  // early and WM_SIZE is not sent twice.
  r->iconic = true;
  Backend().MinimizeNativeWindow(hWnd);
  SendSize(hWnd, SIZE_MINIMIZED);
}

void WindowSystem::OnNativeIconic(HWND hWnd, bool iconic) {
  Record* r = Find(hWnd);
  if (r == nullptr || r->iconic == iconic) return;
  r->iconic = iconic;
  SendSize(hWnd, iconic ? SIZE_MINIMIZED : (r->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED));
  if (!iconic) ExposeWindow(hWnd);
}

void WindowSystem::Maximize(HWND hWnd) {
  Record* r = Find(hWnd);
  if (r == nullptr) return;
  RECT work = WorkArea(hWnd);
  MINMAXINFO info{};
  // The work area is the default that the handler may override through ptMaxSize and
  // ptMaxPosition.
  info.ptMaxSize = POINT{work.Width(), work.Height()};
  info.ptMaxPosition = POINT{0, 0};
  info.ptMaxTrackSize = POINT{1 << 15, 1 << 15};
  Send(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  r = Find(hWnd);
  if (r == nullptr) return;
  // Maximising twice must not overwrite the normal rectangle with the maximised one, or Restore
  // would have nothing to go back to.
  if (!r->zoomed) r->restoreRect = r->rect;
  r->iconic = false;
  r->zoomed = true;
  // The maximised position is relative to the work area's corner.
  RECT rc{work.left + info.ptMaxPosition.x, work.top + info.ptMaxPosition.y,
          work.left + info.ptMaxPosition.x + info.ptMaxSize.x,
          work.top + info.ptMaxPosition.y + info.ptMaxSize.y};
  r->rect = rc;
  Backend().MoveNativeWindow(hWnd, rc);
  SendSize(hWnd, SIZE_MAXIMIZED);
}

void WindowSystem::Restore(HWND hWnd) {
  Record* r = Find(hWnd);
  if (r == nullptr) return;
  bool wasIconic = r->iconic;
  r->iconic = false;
  if (r->zoomed) {
    r->zoomed = false;
    r->rect = r->restoreRect;
    Backend().MoveNativeWindow(hWnd, r->rect);
    SendSize(hWnd, SIZE_RESTORED);
  } else if (wasIconic) {
    Backend().ShowNativeWindow(hWnd, true, true);
    SendSize(hWnd, SIZE_RESTORED);
  }
}

HWND WindowSystem::Owner(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->owner : nullptr;
}

void WindowSystem::DiscardQueuedInput() {
  // What the windowing system holds comes into the queue first.
  if (!IsHeadless()) Backend().WaitEvents(0);
  std::deque<QueuedMessage> kept;
  for (const QueuedMessage& msg : m_queue) {
    if (!IsInputMessage(msg.message)) {
      kept.push_back(msg);
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      const bool down = msg.message == WM_KEYDOWN;
      // If a dropped Shift release were ignored, Shift would seem held until its next key message.
      if (msg.wParam == VK_SHIFT) m_shiftDown = down;
      if (msg.wParam == VK_CONTROL) m_controlDown = down;
      if (msg.wParam == VK_MENU) m_altDown = down;
    }
  }
  m_queue.swap(kept);
}

bool WindowSystem::IsKeyDown(UINT vk) const {
  if (vk == VK_SHIFT) return m_shiftDown;
  if (vk == VK_CONTROL) return m_controlDown;
  if (vk == VK_MENU) return m_altDown;
  return false;
}

std::string WindowSystem::ClipboardText() {
  std::string text;
  // The local copy answers when running headless or when the backend cannot supply text;
  // SetClipboardText keeps that copy in both modes.
  if (!IsHeadless() && Backend().GetClipboard(&text)) return text;
  return m_clipboard;
}

void WindowSystem::SetClipboardText(const std::string& text) {
  m_clipboard = text;
  if (!IsHeadless()) Backend().SetClipboard(text);
}

void WindowSystem::SetFocus(HWND hWnd, bool fromNative) {
  if (hWnd != nullptr && !Exists(hWnd)) return;
  if (hWnd != nullptr && (ExStyle(hWnd) & WS_EX_NOACTIVATE) != 0) return;
  // Ends recursion when a focus handler sets the same window again, and keeps a repeated request
  // from sending messages.
  if (m_focus == hWnd) return;
  // Keys released while another program had the focus never reach us.
  if (hWnd == nullptr) m_shiftDown = m_controlDown = m_altDown = false;
  HWND old = m_focus;
  // Changed before WM_KILLFOCUS goes out, so the handler already sees the new focus and may
  // redirect it.
  m_focus = hWnd;
  if (old != nullptr && Exists(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The kill-focus handler may have moved the focus on (or closed windows).
  if (m_focus != hWnd) return;
  if (hWnd != nullptr) {
    BringToFront(hWnd);
    // When the native side reported the focus change, the window is not raised again in reply.
    if (!fromNative) Backend().RaiseNativeWindow(hWnd);
    Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

void WindowSystem::SetRoundRegion(HWND hWnd, SIZE corner) {
  if (Record* r = Find(hWnd)) {
    r->roundCorner = corner;
    InvalidateWindow(hWnd);
  }
}

void WindowSystem::SetTitle(HWND hWnd, const char* title) {
  if (Record* r = Find(hWnd)) {
    r->title = title ? title : "";
    Backend().SetNativeTitle(hWnd, r->title.c_str());
  }
}

void WindowSystem::BringToFront(HWND hWnd) {
  // Removing the handle first keeps each window in the list once. Windows enter it through Show or
  // SetFocus, so one that was never shown or focused is absent.
  m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), hWnd), m_zOrder.end());
  m_zOrder.insert(m_zOrder.begin(), hWnd);
}

HWND WindowSystem::WindowFromPoint(POINT pt) const {
  HWND found = nullptr;
  // Two passes, each front to back: pop-ups first, then any window. A pop-up under the point
  // therefore wins even over a main window that stands before it in m_zOrder.
  for (bool popups : {true, false}) {
    for (HWND h : m_zOrder) {
      const Record* r = Find(h);
      if (r == nullptr || !r->visible || r->iconic || !r->rect.Contains(pt)) continue;
      if (popups && !r->popup) continue;
      found = h;
      break;
    }
    if (found != nullptr) break;
  }
  return found;
}

std::string WindowSystem::Title(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->title : std::string();
}

RECT WindowSystem::WorkArea(HWND hWnd) {
  // Headless runs use the settable rectangle, 1920 by 1040 unless changed, so Maximize gives
  // predictable sizes there.
  if (Backend().IsHeadless()) return m_headlessWorkArea;
  return Backend().WorkArea(hWnd);
}

UINT WindowSystem::ClassStyle(HWND hWnd) const {
  const Record* r = Find(hWnd);
  return r ? r->classStyle : 0;
}

void WindowSystem::AdvanceVirtualTime(unsigned int ms) {
  // Only the headless backend's clock can be moved; a real clock runs by itself.
  if (Backend().IsHeadless()) HeadlessClockAdvance(ms);
}

}  // namespace zt
