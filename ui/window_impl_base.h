// WindowImplBase: the common base of the program's skinned windows. It turns a
// toolkit window into a borderless window built from an XML layout of the
// skin package: the caption area drags the window, the "sizebox" borders
// resize it, the "roundcorner" ellipse shapes it, and maximising fills the
// monitor's work area. Window messages are routed to a fixed set of
// overridable handlers; each handler gets bHandled set to true and clears it
// to let the message go on to the paint manager and the default processing.
//
// The skin package is registered with the toolkit once per process: the first
// window that is created copies the embedded "ZIPRES" 101 resource into
// g_pSkinZipBuffer; every later window reuses that registration.
#pragma once

#include <string>

#include "ui/toolkit/builder/dialog_builder.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt {

// The process-wide copy of the skin package (null until the first window
// loads it). The process entry frees it with delete[] after the message loop.
extern unsigned char* g_pSkinZipBuffer;

// Resource type and id of the skin package inside the program file.
inline constexpr const char* kSkinResourceType = "ZIPRES";
inline constexpr int kSkinResourceId = 101;

class WindowImplBase : public CWindowWnd,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
 public:
  WindowImplBase() = default;

  // CWindowWnd. The class name is each window's own.
  const char* GetWindowClassName() const override = 0;
  const char* GetSuperClassName() const override;
  UINT GetClassStyle() const override;  // CS_DBLCLKS
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // Detaches this window from its paint manager and releases the controls.
  void OnFinalMessage(HWND hWnd) override;

  ~WindowImplBase() override = default;

  // Called once at the end of OnCreate, after the layout is attached.
  virtual void Init();

  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Borders, caption and client by the layout's "sizebox" and "caption";
  // lParam holds the point in screen coordinates.
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Maximised size = the work area of the window's monitor, at 0, 0.
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Applies the rounded-corner window shape.
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Swallows SC_CLOSE; every other command gets the default processing.
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Builds the window from GetSkinFile() of the skin package.
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // Messages no other handler takes.
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // The window's style without WS_CAPTION.
  virtual DWORD GetStyle();
  virtual std::string GetSkinFolder() = 0;
  virtual std::string GetSkinFile() = 0;
  // Return and Escape from the key filter; Escape closes with result 1.
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

  // INotifyUI: each window handles its own notifications.
  void Notify(TNotifyUI& msg) override = 0;
  // IMessageFilterUI: forwards Return and Escape to ResponseDefaultKeyEvent.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // IDialogBuilderCallback: the base knows no controls of its own.
  CControlUI* CreateControl(const char* pstrClass) override;

  CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

  // The caption buttons every window shares: "closebtn" closes the window
  // with result 1; "minbtn", "maxbtn" and "restorebtn" send the matching
  // WM_SYSCOMMAND. True when `sender` is one of them. A window's click
  // handling calls it before its own buttons.
  bool OnClick(CControlUI* sender);

 protected:
  // The hit test for a point in client coordinates; windows that add
  // non-dragging control classes use it with their own list.
  LRESULT HitTestClientPoint(POINT pt, const char* const* noDragClasses, int classCount);

  CPaintManagerUI m_PaintManager;
};

}  // namespace zt
