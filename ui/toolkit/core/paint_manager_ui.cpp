/*
 * Runs a tree of controls for one window or an offscreen surface: it lays the tree out, paints the
 * invalid part with cairo, and serves focus, notifications, timers and option groups. Changes
 * mostly just leave marks: NeedUpdate and Invalidate record work that UpdateLayout and PaintNow do
 * later, layout before painting. Many members hold raw control pointers, so a control has to pass
 * through ReapObjects before it is deleted. Deferred deletions and asynchronous notifications wait
 * in queues that a posted message drains; without a window PaintNow drains them itself.
 */
#include "ui/toolkit/core/paint_manager_ui.h"

#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/gfx/resource_store.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/gfx/text_layout_cache.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {

namespace {

HINSTANCE g_instance = nullptr;
HINSTANCE g_resourceDll = nullptr;
// Shared by the managers of the process and only counted up, so two controls that use the same
// local timer id still get different native ids.
UINT_PTR g_nextTimerId = 0x1000;
// Control events and notification deliveries running now, nested included.
int g_controlCodeDepth = 0;

// A control counts as lying inside itself, and a null control lies inside nothing, so ReapObjects
// can pass unset pointers straight in.
bool IsSelfOrDescendant(const CControlUI* c, const CControlUI* ancestor) {
  for (; c != nullptr; c = c->GetParent())
    if (c == ancestor) return true;
  return false;
}

CControlUI* FindByPoint(CControlUI* control, void* data) {
  POINT pt = *static_cast<POINT*>(data);
  return control->GetPos().Contains(pt) ? control : nullptr;
}

CControlUI* FindByName(CControlUI* control, void* data) {
  auto* name = static_cast<std::string_view*>(data);
  return control->GetName() == *name ? control : nullptr;
}

// Notifier and filter lists hold each listener once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  // Null and duplicates are refused with false. Holding each listener once is also what lets
  // RemoveOnce stop at its first match.
  if (item == nullptr || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// A handler may add or remove notifiers; every one present at the start
// and still registered gets the message.
void Deliver(const std::vector<INotifyUI*>& notifiers, TNotifyUI& msg) {
  // Marks the delivery as control code, so CleanupDelayedNow refuses while a handler runs and does
  // not delete a control that handler may still be using.
  const CPaintManagerUI::ControlCodeScope scope;
  // The snapshot is the point: `notifiers` may change under the loop.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::vector<INotifyUI*> atStart = notifiers;
  for (INotifyUI* n : atStart) {
    // Looks in the live list and compares pointers without following them, so a notifier that an
    // earlier handler removed and destroyed is not touched.
    if (std::find(notifiers.begin(), notifiers.end(), n) == notifiers.end()) continue;
    n->Notify(msg);
  }
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  m_toolTip.reset();
  // The native timers are killed by window handle and id, so this has to happen while both are
  // still at hand.
  RemoveAllTimers();
  CleanupDelayed();
  CControlUI* root = m_root;
  // Cleared before the delete, so that code reached from the dying controls finds no root instead
  // of a half-destroyed tree.
  m_root = nullptr;
  delete root;
  // Runs a second time because destroying the tree may have queued more controls for deletion.
  CleanupDelayed();
  // Another manager may have called Init on this window since; its hooks must stay, so the hooks
  // are withdrawn only while they still name this manager.
  if (m_windowHandle != nullptr && FromWindow(m_windowHandle) == this)
    WindowSystem::Instance().SetWindowHooks(m_windowHandle, {});
  if (m_surface) cairo_surface_destroy(m_surface);
}

// --- Process-wide ------------------------------------------------------------

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
  g_instance = instance;
  // Resources come from the instance itself unless a resource module was chosen before this call.
  if (g_resourceDll == nullptr) g_resourceDll = instance;
  std::string error;
  // Without a loadable font the process ends here with status 1. std::exit does not unwind the
  // stack, so local objects of the callers are not destroyed.
  if (!CheckFonts(&error)) {
    std::fprintf(stderr, "zt toolkit: %s\n", error.c_str());
    std::exit(1);
  }
}

void CPaintManagerUI::SetInstance(const ResourceModule& module) {
  SetInstance(static_cast<HINSTANCE>(&module));
}

HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

std::string CPaintManagerUI::GetInstancePath() {
  char buf[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. The
  // result keeps its trailing slash: "/opt/app/tool" gives "/opt/app/".
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

HINSTANCE CPaintManagerUI::GetResourceDll() { return g_resourceDll ? g_resourceDll : g_instance; }
void CPaintManagerUI::SetResourceDll(HINSTANCE instance) { g_resourceDll = instance; }
void CPaintManagerUI::SetResourceDll(const ResourceModule& module) {
  SetResourceDll(static_cast<HINSTANCE>(&module));
}
void CPaintManagerUI::SetResourcePath(std::string_view path) { ResourceStore::SetPath(path); }
const std::string& CPaintManagerUI::GetResourcePath() { return ResourceStore::Path(); }
void CPaintManagerUI::SetResourceZip(const void* data, size_t size) {
  ResourceStore::SetZipBuffer(data, size);
}
void CPaintManagerUI::SetResourceZip(std::string_view zipFileName) {
  ResourceStore::SetZipFile(zipFileName);
}
const std::string& CPaintManagerUI::GetResourceZip() { return ResourceStore::ZipName(); }
bool CPaintManagerUI::LoadResource(std::string_view name, std::string& bytes) {
  return ResourceStore::Load(name, bytes);
}

bool CPaintManagerUI::CheckFonts(std::string* error) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  // Pango hands over the array but keeps the families, so just the array is freed.
  g_free(families);
  PangoFont* font = nullptr;
  // A listed family is not proof enough, so the built-in font is really loaded. With no families
  // the pointer stays null and takes the same failure path.
  if (count > 0) font = pango_context_load_font(SharedPangoContext(), FontTable::Builtin()->desc);
  if (font == nullptr) {
    if (error) *error = "no usable font found (install a font package such as fonts-dejavu-core)";
    return false;
  }
  g_object_unref(font);
  return true;
}

int CPaintManagerUI::MessageLoop() { return WindowSystem::Instance().RunLoop(); }

void CPaintManagerUI::ProcessPendingMessages() { WindowSystem::Instance().PumpUntilIdle(); }

void CPaintManagerUI::Term() { ResourceStore::Reset(); }

// --- Window ------------------------------------------------------------------

void CPaintManagerUI::Init(HWND hWnd) {
  m_windowHandle = hWnd;
  m_offscreen = false;
  WindowSystem::WindowHooks hooks;
  hooks.client = this;
  // Both hooks capture this manager, so they must not outlive it; the destructor withdraws them.
  // The result value of a pre-filter is dropped here, and just whether it consumed the message is
  // passed on.
  hooks.preTranslate = [this](const QueuedMessage& msg) {
    LRESULT lRes = 0;
    return PreMessageHandler(msg.message, msg.wParam, msg.lParam, lRes);
  };
  hooks.prepare = [this] { UpdateLayout(); };
  WindowSystem::Instance().SetWindowHooks(hWnd, std::move(hooks));
  EnsureSurface();
  Invalidate();
}

bool CPaintManagerUI::PresentsTransparent() const {
  // The manager hooked to the window decides, which need not be this one when several paint into
  // the same window. With no hooked manager the window counts as opaque.
  const CPaintManagerUI* painter = FromWindow(m_windowHandle);
  return painter != nullptr && painter->IsBackgroundTransparent();
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hWnd) {
  // Only a paint manager sets a window's hooks (Init).
  return static_cast<CPaintManagerUI*>(WindowSystem::Instance().WindowClient(hWnd));
}

void CPaintManagerUI::InitOffscreen(int width, int height) {
  m_windowHandle = nullptr;
  m_offscreen = true;
  m_surfaceSize = SIZE{std::max(width, 1), std::max(height, 1)};
  // m_surfaceSize already holds the new size, so EnsureSurface would take an old surface for a
  // match and keep it; dropping it first forces one of the right size.
  if (m_surface) cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  EnsureSurface();
  NeedUpdate();
  Invalidate();
}

void CPaintManagerUI::EnsureSurface() {
  SIZE want = GetClientSize();
  want.cx = std::max(want.cx, 1);
  want.cy = std::max(want.cy, 1);
  // Cheap when the size has not changed, which is why PaintNow can call this before each paint.
  if (m_surface && m_surfaceSize == want) return;
  if (m_surface) cairo_surface_destroy(m_surface);
  m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, want.cx, want.cy);
  m_surfaceSize = want;
  // A new surface starts out blank, so all of it has to be painted, whatever was invalid before.
  m_invalidRect = RECT{0, 0, want.cx, want.cy};
}

HWND CPaintManagerUI::GetPaintWindow() const { return m_windowHandle; }
POINT CPaintManagerUI::GetMousePos() const { return m_lastMousePos; }

SIZE CPaintManagerUI::GetClientSize() const {
  // Offscreen the surface size is itself the source of the client size; with a window it is the
  // fallback when the window cannot be asked.
  if (m_offscreen || m_windowHandle == nullptr) return m_surfaceSize;
  RECT rc;
  if (!GetClientRect(m_windowHandle, &rc)) return m_surfaceSize;
  return SIZE{rc.Width(), rc.Height()};
}

SIZE CPaintManagerUI::GetInitSize() const { return m_initWindowSize; }

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_initWindowSize = SIZE{cx, cy};
  // A window is resized just while no root is attached, so a later call does not undo a size the
  // user gave it. An offscreen manager gets a new surface each time; sizes of zero or less are
  // recorded but not applied.
  if (m_windowHandle != nullptr && m_root == nullptr && cx > 0 && cy > 0)
    SetWindowPos(m_windowHandle, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
  else if (m_offscreen && cx > 0 && cy > 0)
    InitOffscreen(cx, cy);
}

RECT CPaintManagerUI::GetSizeBox() const { return m_sizeBox; }
void CPaintManagerUI::SetSizeBox(RECT rc) { m_sizeBox = rc; }
RECT CPaintManagerUI::GetCaptionRect() const { return m_captionRect; }
void CPaintManagerUI::SetCaptionRect(RECT rc) { m_captionRect = rc; }
SIZE CPaintManagerUI::GetRoundCorner() const { return m_roundCorner; }
void CPaintManagerUI::SetRoundCorner(int cx, int cy) { m_roundCorner = SIZE{cx, cy}; }
SIZE CPaintManagerUI::GetMinInfo() const { return m_minWindow; }
void CPaintManagerUI::SetMinInfo(int cx, int cy) { m_minWindow = SIZE{cx, cy}; }
SIZE CPaintManagerUI::GetMaxInfo() const { return m_maxWindow; }
void CPaintManagerUI::SetMaxInfo(int cx, int cy) { m_maxWindow = SIZE{cx, cy}; }
bool CPaintManagerUI::IsBackgroundTransparent() const { return m_backgroundTransparent; }
void CPaintManagerUI::SetBackgroundTransparent(bool transparent) {
  m_backgroundTransparent = transparent;
}
bool CPaintManagerUI::IsShowUpdateRect() const { return m_showUpdateRect; }
void CPaintManagerUI::SetShowUpdateRect(bool show) { m_showUpdateRect = show; }

// --- Shared resources --------------------------------------------------------

void CPaintManagerUI::UseParentResource(CPaintManagerUI* parent) {
  if (SetParentResources(parent)) m_parentResourceManager = parent;
}

CPaintManagerUI* CPaintManagerUI::GetParentResource() const { return m_parentResourceManager; }

// --- Control tree ------------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (root == nullptr) return false;
  // Attaching the current root again keeps it alive and merely starts its layout afresh.
  if (m_root != nullptr && m_root != root) {
    CControlUI* old = m_root;
    m_root = nullptr;
    // Reaping follows parent links and searches the subtree, so it must come before the delete.
    ReapObjects(old);
    delete old;
  }
  m_focus = m_eventHover = m_eventClick = m_eventKey = nullptr;
  m_root = root;
  // Makes the next layout send "windowinit" again, now for the new root.
  m_firstLayout = true;
  NeedUpdate();
  Invalidate();
  return InitControls(root);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (control == nullptr) return false;
  // Without an explicit parent the control keeps the one it has.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  return true;
}

// Forgets each reference held here to the control or to one inside it. Call it while the subtree
// and its parent links are intact, since those links decide what counts as inside.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (control == nullptr) return;
  // The tip may belong to the control or one inside it.
  if (m_toolTip != nullptr && m_toolTip->Active()) HideToolTip();
  // A control without children (every control being destroyed: a container
  // deletes its children first) can only be itself; only a live subtree
  // needs the parent walk.
  const auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
  // The qualified call skips overrides of GetCount, so the base container's own count decides. The
  // pointer from GetInterface is cast from void, so "Container" must answer with exactly a
  // CContainerUI pointer.
  const bool leaf = container == nullptr || container->CContainerUI::GetCount() == 0;
  auto within = [&](const CControlUI* c) {
    return leaf ? c == control : IsSelfOrDescendant(c, control);
  };
  if (within(m_focus)) m_focus = nullptr;
  if (within(m_eventHover)) m_eventHover = nullptr;
  if (within(m_eventClick)) {
    m_eventClick = nullptr;
    // With the pressed control gone nothing is left to receive the release, so the capture ends
    // with it.
    m_captured = false;
  }
  if (within(m_eventKey)) m_eventKey = nullptr;
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (within(it->control)) {
      // The native timer is stopped and the entry erased together; an entry left behind would make
      // OnTimer send an event to a deleted control.
      if (m_windowHandle) WindowSystem::Instance().KillTimer(m_windowHandle, it->nativeId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
  // Option groups: the members inside the control are found once from the
  // control's side (a leaf that joined no group has none), then every group
  // drops them in one pass, so reaping stays linear in the groups' size.
  std::unordered_set<CControlUI*> leaving;
  if (leaf) {
    if (m_groupMemberships.count(control) != 0) leaving.insert(control);
  } else {
    struct Collect {
      const std::unordered_map<CControlUI*, int>* members;
      std::unordered_set<CControlUI*>* found;
    } collect{&m_groupMemberships, &leaving};
    // The callback returns null on purpose: a match would end the search, and here all members in
    // the subtree have to be gathered.
    control->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
          auto* ctx = static_cast<Collect*>(data);
          if (ctx->members->count(c) != 0) ctx->found->insert(c);
          return nullptr;
        },
        &collect, UIFIND_ALL);
  }
  if (!leaving.empty()) {
    for (auto it = m_optionGroups.begin(); it != m_optionGroups.end();) {
      auto& members = it->second;
      members.erase(std::remove_if(members.begin(), members.end(),
                                   [&](CControlUI* c) {
                                     if (leaving.count(c) == 0) return false;
                                     // Called once per group left: a control in two groups goes
                                     // from a count of 2 to 1 in the first and loses its entry in
                                     // the second.
                                     ForgetMembership(c);
                                     return true;
                                   }),
                    members.end());
      it = members.empty() ? m_optionGroups.erase(it) : std::next(it);
    }
  }
  // A queued message would otherwise be delivered later with a dangling sender. Messages without a
  // sender stay queued.
  m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                     [&](const TNotifyUI& n) { return within(n.pSender); }),
                      m_asyncNotify.end());
}

CControlUI* CPaintManagerUI::GetRoot() const { return m_root; }

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (m_root == nullptr) return nullptr;
  // Hit tests answer with the current layout; a new one (and "windowinit")
  // waits for the next message when the question comes from the native
  // event pump.
  if (!WindowSystem::Instance().InNativeCallback())
    const_cast<CPaintManagerUI*>(this)->UpdateLayout();
  // Checked again because the layout above can run "windowinit" handlers, and those may have
  // changed the root.
  if (m_root == nullptr) return nullptr;
  return m_root->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(std::string_view name) const {
  // An empty name would match the first control that has none, so it finds nothing instead.
  if (m_root == nullptr || name.empty()) return nullptr;
  return m_root->FindControl(FindByName, &name, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  // A null parent means the whole tree. Unlike the search from the root by point, this one runs no
  // layout first, so it answers with the positions of the last layout.
  if (parent == nullptr) parent = m_root;
  if (parent == nullptr) return nullptr;
  return parent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, std::string_view name) const {
  if (parent == nullptr) parent = m_root;
  if (parent == nullptr || name.empty()) return nullptr;
  return parent->FindControl(FindByName, &name, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::GetFocus() const { return m_focus; }

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_focus) return;
  // A refused control leaves the focus where it was; null passes this test and clears the focus.
  if (control != nullptr && (control->GetManager() != this || !control->IsKeyboardEnabled()))
    return;
  CControlUI* old = m_focus;
  // Switched before the events go out, so a handler that asks for the focus already sees the new
  // control.
  m_focus = control;
  if (old != nullptr) {
    TEventUI ev;
    ev.Type = UIEVENT_KILLFOCUS;
    // The sender of a focus event is the other party: the control gaining the focus here, null if
    // none does, and the one that lost it in the set-focus event below.
    ev.pSender = control;
    ev.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
    old->Event(ev);
  }
  // The kill-focus handlers may have moved the focus elsewhere.
  if (m_focus == control && control != nullptr) {
    TEventUI ev;
    ev.Type = UIEVENT_SETFOCUS;
    ev.pSender = old;
    ev.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
    control->Event(ev);
  }
}

void CPaintManagerUI::SetCapture() { m_captured = true; }
void CPaintManagerUI::ReleaseCapture() { m_captured = false; }
bool CPaintManagerUI::IsCaptured() const { return m_captured; }

void CPaintManagerUI::Invalidate(const RECT& rc) {
  SIZE sz = GetClientSize();
  RECT clipped;
  // A rectangle wholly outside the client area causes no repaint.
  if (!IntersectRect(&clipped, rc, RECT{0, 0, sz.cx, sz.cy})) return;
  // The dirty area is one bounding rectangle: adding (90,90,100,100) to (0,0,10,10) makes the
  // whole (0,0,100,100) dirty.
  m_invalidRect = UnionRect(m_invalidRect, clipped);
  if (m_windowHandle) WindowSystem::Instance().InvalidateWindow(m_windowHandle);
}

void CPaintManagerUI::Invalidate() {
  SIZE sz = GetClientSize();
  Invalidate(RECT{0, 0, sz.cx, sz.cy});
}

void CPaintManagerUI::NeedUpdate() {
  m_updateNeeded = true;
  Invalidate();
}

void CPaintManagerUI::UpdateLayout() {
  // The "windowinit" handler usually fills controls, which asks for another
  // layout; a few rounds settle it.
  for (int round = 0; round < 4 && m_root != nullptr; ++round) {
    if (!m_updateNeeded && !m_root->IsUpdateNeeded()) break;
    // Reset before SetPos and the notification, so a request made during either survives and earns
    // another round. After four rounds a request still open waits for the next call.
    m_updateNeeded = false;
    SIZE sz = GetClientSize();
    if (sz.cx > 0 && sz.cy > 0) m_root->SetPos(RECT{0, 0, sz.cx, sz.cy}, true);
    if (m_firstLayout) {
      // Cleared before sending, so a handler that triggers a layout itself does not get a second
      // "windowinit".
      m_firstLayout = false;
      SendNotify(m_root, "windowinit", 0, 0, false);
    }
  }
}

// --- Notifications and filters -------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(m_notifiers, notifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  return RemoveOnce(m_notifiers, notifier);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  // Position and time are those of sending, not of delivery, and replace whatever the caller had
  // filled in.
  msg.ptMouse = m_lastMousePos;
  msg.dwTimestamp = static_cast<DWORD>(WindowSystem::Instance().NowMs());
  if (async) {
    m_asyncNotify.push_back(msg);
    // Without a window there is nothing to post to; the message stays queued until the next
    // PaintNow.
    if (m_windowHandle) WindowSystem::Instance().Post(m_windowHandle, kAsyncNotifyMessage, 0, 0);
    return;
  }
  Deliver(m_notifiers, msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::string_view type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.sType = std::string(type);
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::ProcessAsyncNotifies() {
  while (!m_asyncNotify.empty()) {
    // Copied and taken off the queue before delivery, because a handler may queue more or have
    // ReapObjects drop some. Messages added meanwhile are delivered in this same loop, and a
    // posted message that comes later may find the queue empty.
    TNotifyUI msg = m_asyncNotify.front();
    m_asyncNotify.pop_front();
    Deliver(m_notifiers, msg);
  }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
  return AddOnce(m_preFilters, filter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  return RemoveOnce(m_preFilters, filter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  return AddOnce(m_filters, filter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  return RemoveOnce(m_filters, filter);
}

// --- Timers --------------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
  // Timers run on window messages, so an offscreen manager refuses them.
  if (control == nullptr || m_windowHandle == nullptr) return false;
  for (TimerInfo& t : m_timers) {
    if (t.control == control && t.localId == timerId) {
      // Setting a running timer again keeps its native id and just changes the interval, so a
      // control has one entry per local id.
      t.elapse = elapse;
      WindowSystem::Instance().SetTimer(m_windowHandle, t.nativeId, elapse);
      return true;
    }
  }
  TimerInfo t{control, timerId, g_nextTimerId++, elapse};
  m_timers.push_back(t);
  WindowSystem::Instance().SetTimer(m_windowHandle, t.nativeId, elapse);
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->control == control && it->localId == timerId) {
      if (m_windowHandle) WindowSystem::Instance().KillTimer(m_windowHandle, it->nativeId);
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      if (m_windowHandle) WindowSystem::Instance().KillTimer(m_windowHandle, it->nativeId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  // The list holds the native ids, so the timers are killed before it is cleared.
  for (const TimerInfo& t : m_timers)
    if (m_windowHandle) WindowSystem::Instance().KillTimer(m_windowHandle, t.nativeId);
  m_timers.clear();
}

// --- Option groups ---------------------------------------------------------------

bool CPaintManagerUI::AddOptionGroup(std::string_view groupName, CControlUI* control) {
  if (groupName.empty() || control == nullptr) return false;
  auto it = m_optionGroups.find(groupName);
  if (it == m_optionGroups.end())
    it = m_optionGroups.emplace(std::string(groupName), std::vector<CControlUI*>{}).first;
  auto& members = it->second;
  // A control in no group yet needs no search for a duplicate.
  int& memberships = m_groupMemberships[control];
  if (memberships > 0 && std::find(members.begin(), members.end(), control) != members.end())
    return false;
  members.push_back(control);
  // The count is the number of groups holding the control. The lookup above may have created the
  // entry at zero, but the duplicate path needs a count above zero, so no empty entry is left
  // behind.
  ++memberships;
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(std::string_view groupName) {
  auto it = m_optionGroups.find(groupName);
  // The pointer leads into the map and is valid just while the group exists; the group is erased
  // when its last member leaves.
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(std::string_view groupName, CControlUI* control) {
  // A control in no group (a block of an emptied bar destroyed after the
  // new blocks joined) needs no search through the members.
  if (m_groupMemberships.find(control) == m_groupMemberships.end()) return;
  auto it = m_optionGroups.find(groupName);
  if (it == m_optionGroups.end()) return;
  auto& members = it->second;
  auto found = std::find(members.begin(), members.end(), control);
  if (found == members.end()) return;
  members.erase(found);
  ForgetMembership(control);
  if (members.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveOptionGroup(std::string_view groupName) {
  auto it = m_optionGroups.find(groupName);
  if (it == m_optionGroups.end()) return;
  for (CControlUI* control : it->second) ForgetMembership(control);
  m_optionGroups.erase(it);
}

void CPaintManagerUI::ForgetMembership(CControlUI* control) {
  auto it = m_groupMemberships.find(control);
  // The entry goes when the count reaches zero, because a missing entry is how RemoveOptionGroup
  // and ReapObjects tell that a control is in no group.
  if (it != m_groupMemberships.end() && --it->second <= 0) m_groupMemberships.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
  // Both maps are emptied together, or the counts would name groups that no longer exist.
  m_optionGroups.clear();
  m_groupMemberships.clear();
}

// --- Painting ------------------------------------------------------------------------

void CPaintManagerUI::PaintNow() {
  // An offscreen manager gets no posted messages, so waiting notifications are delivered here, and
  // then the controls waiting for deletion are deleted, which includes those the handlers just
  // discarded.
  if (!m_asyncNotify.empty() && m_windowHandle == nullptr) ProcessAsyncNotifies();
  if (m_windowHandle == nullptr) CleanupDelayed();
  EnsureSurface();
  UpdateLayout();
  // Taken after the layout, which may have invalidated more, and reset before drawing, so that an
  // invalidation raised while painting is kept for the next paint.
  RECT rc = m_invalidRect;
  m_invalidRect = RECT{};
  if (rc.IsEmpty() || m_surface == nullptr) return;
  cairo_t* cr = cairo_create(m_surface);
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  // The surface has an alpha channel, so the area is wiped to transparent first; otherwise
  // translucent drawing would pile up on the pixels of the last paint.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_restore(cr);
  {
    // The inner block ends the context's life before the cairo_t it was built on is destroyed.
    CRenderContext ctx(cr);
    ctx.PushClip(rc);
    if (m_root != nullptr) m_root->DoPaint(ctx, rc);
    if (m_showUpdateRect) CRenderEngine::DrawRect(ctx, rc, 1, stock_colors::kUpdateOutline);
    ctx.PopClip();
  }
  cairo_destroy(cr);
  // Completes pending drawing before the pixels are handed on.
  cairo_surface_flush(m_surface);
  if (m_windowHandle)
    WindowSystem::Instance().Present(m_windowHandle, m_surface, rc, PresentsTransparent());
}

void CPaintManagerUI::PaintAll() {
  Invalidate();
  if (m_offscreen) {
    SIZE sz = m_surfaceSize;
    m_invalidRect = RECT{0, 0, sz.cx, sz.cy};
  }
  PaintNow();
}

DWORD CPaintManagerUI::GetPixel(int x, int y) const {
  if (m_surface == nullptr || x < 0 || y < 0 || x >= m_surfaceSize.cx || y >= m_surfaceSize.cy)
    return 0;
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  int stride = cairo_image_surface_get_stride(m_surface);
  // The stride can be wider than four bytes times the width, so rows are stepped by it. Each pixel
  // is a native 32-bit value with alpha in the top byte.
  std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  std::uint32_t a = p >> 24;
  // A fully transparent pixel has no colour to recover, and the division below would be by zero.
  if (a == 0) return 0;
  // Cairo stores colours multiplied by alpha; this undoes it with rounding. Alpha 128 and a stored
  // 64 give (16320 + 64) / 128 = 128.
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

bool CPaintManagerUI::SaveImage(const std::string& pngPath) const {
  if (m_surface == nullptr) return false;
  return cairo_surface_write_to_png(m_surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (control == nullptr) return;
  // Has to precede the SetManager call below, which cuts the parent link that reaping relies on.
  ReapObjects(control);
  // Out of the tree: nothing may reach its old parent through it.
  control->SetManager(this, nullptr, false);
  // One queued cleanup message deletes every control waiting by then, so
  // only the first of a batch (a long list emptied) posts one.
  const bool firstWaiting = m_delayedCleanup.empty();
  m_delayedCleanup.push_back(control);
  if (m_windowHandle && firstWaiting)
    WindowSystem::Instance().Post(m_windowHandle, kCleanupMessage, 0, 0);
}

bool CPaintManagerUI::CleanupDelayedNow() {
  // A running handler may belong to a control in the queue, so nothing is deleted under it and the
  // caller gets false. True also covers an empty queue.
  if (InControlCode()) return false;
  CleanupDelayed();
  return true;
}

// A counter rather than a flag, because events nest: the inner scope's end must not declare the
// outer handler finished. It is shared by the whole process, so a handler under one manager holds
// back CleanupDelayedNow in the others too.
CPaintManagerUI::ControlCodeScope::ControlCodeScope() { ++g_controlCodeDepth; }
CPaintManagerUI::ControlCodeScope::~ControlCodeScope() { --g_controlCodeDepth; }
bool CPaintManagerUI::InControlCode() { return g_controlCodeDepth > 0; }

void CPaintManagerUI::CleanupDelayed() {
  while (!m_delayedCleanup.empty()) {
    std::vector<CControlUI*> doomed;
    // The batch is swapped out first, since a destructor may queue further controls and would
    // change the vector under the loop. The outer loop then picks those up.
    doomed.swap(m_delayedCleanup);
    for (CControlUI* c : doomed) delete c;
  }
}

}  // namespace zt
