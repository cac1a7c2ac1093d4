// CPaintManagerUI: the bridge between one window and its control tree. It
// turns the window's messages into control events (mouse, keys, wheel,
// timers, focus), lays out and paints the tree into the window's image
// surface when it is invalid, owns the window's option groups and its
// fonts, images and default attributes (the PaintResources it is), and delivers notifications to
// the registered INotifyUI objects. The process-wide part (instance, resource path and zip, the
// message loop) is static. A manager lives as long as its window object and deletes its root
// control when it is destroyed.
#pragma once

#include <cairo.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/core/tool_tip.h"
#include "ui/toolkit/core/ui_event.h"
#include "ui/toolkit/gfx/paint_resources.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

// The program's embedded resources (ui/resource_table.h); the toolkit only
// keeps a module and hands it back as its handle.
class ResourceModule;

class CPaintManagerUI : public PaintResources {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // --- Process-wide ---------------------------------------------------------
  // Records the program module and checks that a font can be found (a
  // missing font ends the process with a clear message on stderr).
  static void SetInstance(const ResourceModule& module);
  // The same with an opaque module handle (one that is no ResourceModule
  // stands for the program file; see ResourceModule::FromHandle).
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The folder of the program file, with a trailing '/'.
  static std::string GetInstancePath();
  static HINSTANCE GetResourceDll();
  static void SetResourceDll(const ResourceModule& module);
  static void SetResourceDll(HINSTANCE instance);
  static void SetResourcePath(std::string_view path);
  static const std::string& GetResourcePath();
  // Registers a zip archive in memory; the buffer must outlive every use
  // (the toolkit does not copy it). GetResourceZip is empty before.
  static void SetResourceZip(const void* data, size_t size);
  // Registers a zip archive by file name (resource path prefixed when
  // relative).
  static void SetResourceZip(std::string_view zipFileName);
  static const std::string& GetResourceZip();
  // Reads a named resource (zip entry, else file under the resource path,
  // else the path itself).
  static bool LoadResource(std::string_view name, std::string& bytes);
  // Fails (false, with a reason) when Pango finds no usable font.
  static bool CheckFonts(std::string* error);

  // Runs until the quit message; returns its exit code.
  static int MessageLoop();
  // Processes every pending message, due timer and repaint, then returns.
  static void ProcessPendingMessages();
  static void Term();

  // --- Window ---------------------------------------------------------------
  // Binds the manager to its window (the window's size becomes the paint
  // surface size).
  void Init(HWND hWnd);
  // The manager bound to a window (Init); null for none.
  static CPaintManagerUI* FromWindow(HWND hWnd);
  // Without a window: paints into an off-screen surface of the given size.
  void InitOffscreen(int width, int height);
  HWND GetPaintWindow() const;
  POINT GetMousePos() const;
  SIZE GetClientSize() const;
  SIZE GetInitSize() const;
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox() const;
  void SetSizeBox(RECT rc);
  RECT GetCaptionRect() const;
  void SetCaptionRect(RECT rc);
  SIZE GetRoundCorner() const;
  void SetRoundCorner(int cx, int cy);
  SIZE GetMinInfo() const;
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const;
  void SetMaxInfo(int cx, int cy);
  bool IsBackgroundTransparent() const;
  void SetBackgroundTransparent(bool transparent);
  bool IsShowUpdateRect() const;
  void SetShowUpdateRect(bool show);

  // --- Shared resources -----------------------------------------------------
  // Fonts, images and default attributes (PaintResources) fall back to this
  // manager's parent resource (another window's manager) when it has them
  // not.
  void UseParentResource(CPaintManagerUI* parent);
  CPaintManagerUI* GetParentResource() const;

  // --- Control tree ---------------------------------------------------------
  bool AttachDialog(CControlUI* root);
  // Attaches a subtree to this manager (runs each control's Init once).
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Drops every reference the manager holds to `control` (focus, hover,
  // capture, timers, option groups); controls call it when destroyed.
  void ReapObjects(CControlUI* control);
  CControlUI* GetRoot() const;
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(std::string_view name) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, std::string_view name) const;

  CControlUI* GetFocus() const;
  void SetFocus(CControlUI* control);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const;
  // Ends the press and the hover this window tracks: the pressed control
  // gets UIEVENT_CAPTURELOST, the hovered one UIEVENT_MOUSELEAVE. Runs when
  // the window is disabled.
  void CancelMouseTracking();

  // Marks a part of the window as needing a repaint.
  void Invalidate(const RECT& rc);
  void Invalidate();
  // The tree needs a new layout before the next paint or hit test.
  void NeedUpdate();
  // Lays out the tree when needed; sends "windowinit" after the first one.
  void UpdateLayout();

  // --- Notifications and filters --------------------------------------------
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, std::string_view type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Pre-filters of a queued message; true when one consumed it.
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // The toolkit's handling of a window message; true when it used it.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  // --- Timers ---------------------------------------------------------------
  // Starts (or restarts) timer `id` of `control`; it sends UIEVENT_TIMER
  // with wParam = id every `elapse` ms until killed.
  bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
  bool KillTimer(CControlUI* control, UINT timerId);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();

  // --- Option groups ----------------------------------------------------------
  bool AddOptionGroup(std::string_view groupName, CControlUI* control);
  // The members of a group in joining order; null when there is no such
  // group. Members join and leave only through AddOptionGroup and
  // RemoveOptionGroup.
  std::vector<CControlUI*>* GetOptionGroup(std::string_view groupName);
  void RemoveOptionGroup(std::string_view groupName, CControlUI* control);
  // Every member leaves the group at once: before a whole set of members
  // is destroyed, which then costs no search in the group per member.
  void RemoveOptionGroup(std::string_view groupName);
  void RemoveAllOptionGroups();

  // --- Painting and off-screen use --------------------------------------------
  // Paints every invalid part now (layout first when needed).
  void PaintNow();
  // Repaints the whole surface.
  void PaintAll();
  cairo_surface_t* GetSurface() const { return m_surface; }
  // One pixel of the surface as 0xAARRGGBB, straight (not premultiplied).
  DWORD GetPixel(int x, int y) const;
  bool SaveImage(const std::string& pngPath) const;
  // Delayed destruction of removed controls (see CContainerUI).
  void AddDelayedCleanup(CControlUI* control);
  // Deletes the controls waiting for delayed destruction at once, unless a
  // control's event or a notification is being handled anywhere in the
  // process: code up the stack may then still hold one of them, and they
  // wait for the idle time as usual. True when they went. A caller that
  // replaces a long list calls it between emptying and refilling, so the
  // old rows and the new ones are never alive together.
  bool CleanupDelayedNow();

  // Marks the span of a control's event or of a notification's delivery
  // (nested spans count); CleanupDelayedNow leaves the controls alone
  // inside one. User-interface thread only.
  class ControlCodeScope {
   public:
    ControlCodeScope();
    ~ControlCodeScope();
    ControlCodeScope(const ControlCodeScope&) = delete;
    ControlCodeScope& operator=(const ControlCodeScope&) = delete;
  };
  static bool InControlCode();

 private:
  struct TimerInfo {
    CControlUI* control;
    UINT localId;
    UINT_PTR nativeId;
    UINT elapse;
  };

  void EnsureSurface();
  // Whether the window's surface is shown with its alpha shaping it: the
  // background transparency of the manager bound to the window.
  bool PresentsTransparent() const;
  // One hook per window message MessageHandler translates; each returns
  // whether the message was used, as MessageHandler does.
  bool OnPaint(WPARAM wParam, LRESULT& lRes);
  bool OnSize(WPARAM wParam, LRESULT& lRes);
  bool OnGetMinMaxInfo(LPARAM lParam);
  bool OnTimer(WPARAM wParam, LRESULT& lRes);
  bool OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // WM_LBUTTONDOWN, WM_LBUTTONDBLCLK and WM_RBUTTONDOWN.
  bool OnButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnLeftButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnRightButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnContextMenu(LPARAM lParam, LRESULT& lRes);
  bool OnMouseWheel(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  // WM_KEYDOWN, WM_KEYUP and WM_CHAR.
  bool OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnEnable(WPARAM wParam);
  bool OnMouseLeave();
  void DispatchMouseEvent(CControlUI* target, int type, POINT pt, WPARAM keyState,
                          WPARAM wParam = 0, LPARAM lParam = 0);
  void ProcessAsyncNotifies();
  void CleanupDelayed();
  bool IsInTree(CControlUI* control) const;
  void ForgetMembership(CControlUI* control);
  // The point of a mouse message in client coordinates (`screen`: the
  // message carries screen coordinates), remembered as the last mouse
  // position.
  POINT TrackMousePoint(LPARAM lParam, bool screen);
  // The control under `pt` when this manager owns it; null for none or for
  // one of another manager.
  CControlUI* FindOwnControl(POINT pt) const;

  HWND m_windowHandle = nullptr;
  cairo_surface_t* m_surface = nullptr;
  SIZE m_surfaceSize;
  bool m_offscreen = false;
  RECT m_invalidRect;
  CControlUI* m_root = nullptr;
  CControlUI* m_focus = nullptr;
  CControlUI* m_eventHover = nullptr;
  CControlUI* m_eventClick = nullptr;
  // The tooltip of the control under the pointer (made on first use).
  std::unique_ptr<CToolTip> m_toolTip;
  void HideToolTip();
  CControlUI* m_eventKey = nullptr;
  POINT m_lastMousePos;
  bool m_captured = false;
  int m_wheelRemainder = 0;  // wheel delta short of a whole notch
  bool m_updateNeeded = true;
  bool m_firstLayout = true;
  bool m_mouseTracking = false;
  bool m_showUpdateRect = false;
  bool m_backgroundTransparent = false;
  SIZE m_initWindowSize;
  SIZE m_minWindow;
  SIZE m_maxWindow;
  SIZE m_roundCorner;
  RECT m_sizeBox;
  RECT m_captionRect;
  CPaintManagerUI* m_parentResourceManager = nullptr;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  std::deque<TNotifyUI> m_asyncNotify;
  std::vector<TimerInfo> m_timers;
  std::map<std::string, std::vector<CControlUI*>, std::less<>> m_optionGroups;
  // How many groups each member is in, so that reaping a control that is in
  // none does not walk the groups.
  std::unordered_map<CControlUI*, int> m_groupMemberships;
  std::vector<CControlUI*> m_delayedCleanup;
};

}  // namespace zt
