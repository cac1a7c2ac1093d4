// Looking at the program's windows and controls from outside: the list of
// open top-level windows and the control tree of one window, as values for
// tests in the same process and as text lines for tests that drive the
// program as a separate process.
//
// Text form (one line per window or control, fields in this order; strings
// in double quotes with \\, \", \n, \t and \xHH escapes; flags 0 or 1):
//   window <hwnd> class=<class name> owner=<hwnd or 0> rect=<l>,<t>,<r>,<b>
//          visible=<0|1> enabled=<0|1> focus=<0|1> title="<title>"
//   control <hwnd> <depth> class=<class name> rect=<l>,<t>,<r>,<b>
//          visible=<0|1> enabled=<0|1> selected=<0|1> name="<name>" text="<text>"
// (each on one line). <hwnd> is the window handle in hex ("0x1010"). Window
// rectangles are in screen coordinates, control rectangles in the client
// coordinates of their window. Depth 0 is the root control; the lines of a
// tree come in depth-first order, children in their layout order. A list
// shows its header, then its body with the rows; a scrolling container's
// scrollbar (class ScrollBarUI) comes after its children. visible means shown: the
// control and all its parents are visible, its rectangle is not empty and
// this window draws it (the rows of a closed drop-down are not shown; those
// of an open one appear in the drop-down window's tree). enabled: the
// control and all its parents. selected is an option's or a list row's
// selection, or what a control answers through ISelectableUI.
//
// The environment variable ZT_UI_DUMP makes a program print a snapshot
// whenever its message loop has nothing left to do and the snapshot differs
// from the last one printed:
//   zt-ui-dump begin <n>
//   (for each top-level window in creation order: its window line, then the
//    control lines of its tree)
//   zt-ui-dump end <n>
// <n> counts the snapshots from 1. ZT_UI_DUMP=1 or "stdout" prints to
// standard output, "stderr" to standard error; any other value is a file
// path that is replaced (written aside, then renamed) by every snapshot.
// Unset, empty or "0": nothing is printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/gfx/ui_types.h"

namespace zt {

class CControlUI;

// A control of the program that has a selected state of its own (not an
// option, not a list row) answers GetInterface("Selectable") with this.
class ISelectableUI {
 public:
  virtual ~ISelectableUI() = default;
  virtual bool IsSelected() const = 0;
};

namespace inspect {

struct WindowEntry {
  HWND hwnd = nullptr;
  std::string className;
  std::string title;
  HWND owner = nullptr;
  RECT rect;  // screen coordinates
  bool visible = false;
  bool enabled = false;
  bool focused = false;
};

struct ControlEntry {
  CControlUI* control = nullptr;
  int depth = 0;
  std::string name;
  std::string className;
  RECT rect;  // client coordinates of the window
  std::string text;
  bool visible = false;
  bool enabled = false;
  bool selected = false;
};

// Every open window, in creation order.
std::vector<WindowEntry> TopLevelWindows();
// The first open window with this class name (and title, unless null).
HWND FindTopLevelWindow(std::string_view className, const char* title = nullptr);
// The control tree of a window (empty when it has no paint manager or no
// root), laid out first when it needs it.
std::vector<ControlEntry> ControlTree(HWND hWnd);
// The entry of the named control in a window's tree; null control when none.
ControlEntry FindControlEntry(HWND hWnd, std::string_view name);

std::string FormatWindowLine(const WindowEntry& entry);
std::string FormatControlLine(HWND hWnd, const ControlEntry& entry);
// The lines of every window and its tree, each ending in '\n' (no begin and
// end lines).
std::string Snapshot();

// Prints a new snapshot when ZT_UI_DUMP asks for it and something changed;
// the message loops call it when they are about to wait (DumpWhenIdle).
void OnLoopIdle();
// Adds OnLoopIdle to the window system's idle hooks, once per process
// (later calls do nothing). CDialogBuilder::Create calls it, so the first
// layout built starts the dump.
void DumpWhenIdle();

}  // namespace inspect
}  // namespace zt
