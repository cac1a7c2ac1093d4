// Events a control receives from its paint manager (TEventUI), and
// notifications a control sends to its window (TNotifyUI). Events travel
// down to one control and, when it does not use them, up its parent chain;
// notifications go to every INotifyUI registered with the paint manager,
// identified by a type name such as "click" or "textchanged".
#pragma once

#include <string>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class CControlUI;

// Event types. The mouse events lie strictly between UIEVENT__MOUSEBEGIN and
// UIEVENT__MOUSEEND, the key events between the KEY bounds.
enum {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN = 2,
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT__KEYEND = 7,
  UIEVENT__MOUSEBEGIN = 8,
  UIEVENT_MOUSEMOVE = 9,
  UIEVENT_MOUSELEAVE = 10,
  UIEVENT_MOUSEENTER = 11,
  UIEVENT_MOUSEHOVER = 12,
  UIEVENT_BUTTONDOWN = 13,
  UIEVENT_BUTTONUP = 14,
  UIEVENT_RBUTTONDOWN = 15,
  UIEVENT_DBLCLICK = 16,
  UIEVENT_CONTEXTMENU = 17,
  UIEVENT_SCROLLWHEEL = 18,
  UIEVENT__MOUSEEND = 19,
  UIEVENT_KILLFOCUS = 20,
  UIEVENT_SETFOCUS = 21,
  UIEVENT_WINDOWSIZE = 22,
  UIEVENT_SETCURSOR = 23,
  UIEVENT_TIMER = 24,
  UIEVENT_RBUTTONUP = 25,
  // The press the control was tracking (it had the mouse since its
  // UIEVENT_BUTTONDOWN) ended without a release: its window was disabled,
  // by a modal window opening for instance. The control drops its pressed,
  // captured or dragging state without acting. Not a mouse event, so it
  // reaches disabled controls too.
  UIEVENT_CAPTURELOST = 26,
  UIEVENT__LAST = 27,
};

inline constexpr bool IsKeyEvent(int type) {
  return type > UIEVENT__KEYBEGIN && type < UIEVENT__KEYEND;
}
inline constexpr bool IsMouseEvent(int type) {
  return type > UIEVENT__MOUSEBEGIN && type < UIEVENT__MOUSEEND;
}

// Control state bits.
inline constexpr UINT UISTATE_FOCUSED = 0x01;
inline constexpr UINT UISTATE_SELECTED = 0x02;
inline constexpr UINT UISTATE_DISABLED = 0x04;
inline constexpr UINT UISTATE_HOT = 0x08;
inline constexpr UINT UISTATE_PUSHED = 0x10;
inline constexpr UINT UISTATE_READONLY = 0x20;
inline constexpr UINT UISTATE_CAPTURED = 0x40;

// Flags of CControlUI::FindControl.
inline constexpr UINT UIFIND_ALL = 0x00;
inline constexpr UINT UIFIND_VISIBLE = 0x01;
inline constexpr UINT UIFIND_ENABLED = 0x02;
inline constexpr UINT UIFIND_HITTEST = 0x04;
inline constexpr UINT UIFIND_UPDATETEST = 0x08;
inline constexpr UINT UIFIND_TOP_FIRST = 0x10;
inline constexpr UINT UIFIND_ME_FIRST = 0x80;

// Flags of CControlUI::GetControlFlags.
inline constexpr UINT UIFLAG_TABSTOP = 0x01;
inline constexpr UINT UIFLAG_SETCURSOR = 0x02;
inline constexpr UINT UIFLAG_WANTRETURN = 0x04;

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;           // client coordinates
  unsigned int chKey = 0;  // key code (KEYDOWN) or code point (CHAR)
  WPARAM wKeyState = 0;    // MK_* flags
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  std::string sType;
  std::string sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;  // last mouse position in client coordinates
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives the notifications of one paint manager.
class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees the queued messages of a window (input, posted messages) before the
// window does. Setting bHandled consumes the message; the return value is
// then its result. Sent messages do not pass through filters.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

}  // namespace zt
