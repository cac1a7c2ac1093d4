/*
 * Reads the live windows and their control trees into entries and formats these as text, one line
 * for each window or control. Snapshot goes through TopLevelWindows and calls ControlTree for
 * each, whose Walk lists a parent before its children. DumpWhenIdle hooks OnLoopIdle into the
 * window system's idle handling, and that writes a snapshot to the sink chosen by ZT_UI_DUMP when
 * the text has changed. Entries point at live controls without keeping them alive, so use them
 * before the tree changes.
 */
#include "ui/toolkit/inspect/ui_inspector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ui/toolkit/controls/list_header_ui.h"
#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/controls/option_ui.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/core/scroll_bar_ui.h"
#include "ui/toolkit/window/window_system.h"
#include "ui/toolkit/window/window_wnd.h"

namespace zt::inspect {

namespace {

std::string Hex(HWND hWnd) {
  if (hWnd == nullptr) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hWnd)));
  return buf;
}

// Keeps an entry on one line and its closing quote findable: a newline becomes backslash and n,
// the byte 0x01 becomes \x01. Bytes from 0x80 up pass unchanged, so UTF-8 stays readable; the
// unsigned copy stops them from testing as below 0x20 where char is signed.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string Rect(const RECT& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
         "," + std::to_string(rc.bottom);
}

// The first interface the control offers decides, and a control with none of them counts as not
// selected. GetInterface returns an untyped pointer, so each cast must name the very type that the
// control hands out under that name.
bool IsSelected(CControlUI* control) {
  if (auto* item = static_cast<IListItemUI*>(control->GetInterface("ListItem")))
    return item->IsSelected();
  if (auto* option = static_cast<COptionUI*>(control->GetInterface("Option")))
    return option->IsSelected();
  if (auto* selectable = static_cast<ISelectableUI*>(control->GetInterface("Selectable")))
    return selectable->IsSelected();
  return false;
}

// The children a reader of the layout expects: a list's header and body
// rather than its rows, which its item functions address.
std::vector<CControlUI*> Children(CControlUI* control) {
  std::vector<CControlUI*> out;
  if (auto* list = static_cast<IListUI*>(control->GetInterface("List"))) {
    if (list->GetHeader() != nullptr) out.push_back(list->GetHeader());
    if (list->GetList() != nullptr) out.push_back(list->GetList());
    return out;
  }
  if (auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i)
      if (CControlUI* child = container->GetItemAt(i)) out.push_back(child);
  }
  if (auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"))) {
    // The scroll bar is added after the items, so it comes last among the children.
    if (CControlUI* bar = container->GetVerticalScrollBar()) out.push_back(bar);
  }
  return out;
}

void Walk(CPaintManagerUI* pm, CControlUI* control, int depth, std::vector<ControlEntry>& out) {
  ControlEntry e;
  e.control = control;
  e.depth = depth;
  e.name = control->GetName();
  e.className = std::string(control->GetClass());
  e.rect = control->GetPos();
  e.text = control->GetText();
  // Shown: visible with its parents, with room on the screen, and drawn by
  // this window (a closed drop-down's rows are not; an open one's are
  // drawn by the drop-down window).
  e.visible = control->IsVisible() && !e.rect.IsEmpty() && control->GetManager() == pm;
  // A control counts as enabled only if all its ancestors are: a button in a disabled panel is
  // reported as disabled though its own flag is set.
  bool enabled = true;
  for (CControlUI* c = control; c != nullptr; c = c->GetParent())
    enabled = enabled && c->IsEnabled();
  e.enabled = enabled;
  e.selected = IsSelected(control);
  out.push_back(std::move(e));
  for (CControlUI* child : Children(control)) Walk(pm, child, depth + 1, out);
}

// Where ZT_UI_DUMP sends snapshots.
struct DumpSink {
  enum class Kind { kNone, kStdout, kStderr, kFile } kind = Kind::kNone;
  std::string path;
  std::string last;
  unsigned long count = 0;
  bool busy = false;

  // Unset, empty or "0" leaves dumping off, and a value other than the listed words is taken as a
  // file path. The variable is read once, when Sink is first called, so later changes to it have
  // no effect.
  DumpSink() {
    const char* env = std::getenv("ZT_UI_DUMP");
    if (env == nullptr || *env == '\0' || std::strcmp(env, "0") == 0) return;
    if (std::strcmp(env, "1") == 0 || std::strcmp(env, "stdout") == 0) {
      kind = Kind::kStdout;
    } else if (std::strcmp(env, "stderr") == 0) {
      kind = Kind::kStderr;
    } else {
      kind = Kind::kFile;
      path = env;
    }
  }

  // The same number stands in the begin and end lines, so a reader can pair them and notice a
  // snapshot it missed.
  void Write(const std::string& body) {
    ++count;
    const std::string text = "zt-ui-dump begin " + std::to_string(count) + "\n" + body +
                             "zt-ui-dump end " + std::to_string(count) + "\n";
    if (kind == Kind::kFile) {
      // Readers never see half a snapshot: it is written aside and renamed.
      const std::string aside = path + ".part";
      if (FILE* f = std::fopen(aside.c_str(), "w")) {
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // Buffered data may fail to be written as late as fclose, so the rename waits for both
        // results. After a failed write the previous snapshot stays in place.
        if (std::fclose(f) == 0 && ok) std::rename(aside.c_str(), path.c_str());
      }
      return;
    }
    FILE* f = kind == Kind::kStdout ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
  }
};

DumpSink& Sink() {
  static DumpSink* sink = new DumpSink();  // lives to process exit
  return *sink;
}

}  // namespace

std::vector<WindowEntry> TopLevelWindows() {
  WindowSystem& ws = WindowSystem::Instance();
  std::vector<WindowEntry> out;
  for (HWND h : ws.Windows()) {
    WindowEntry e;
    e.hwnd = h;
    if (CWindowWnd* wnd = ws.WindowObject(h)) {
      const char* cls = wnd->GetWindowClassName();
      e.className = cls != nullptr ? cls : "";
    }
    e.title = ws.Title(h);
    e.owner = ws.Owner(h);
    e.rect = ws.ScreenRect(h);
    e.visible = ws.IsVisible(h);
    e.enabled = ws.IsEnabled(h);
    e.focused = ws.Focus() == h;
    out.push_back(std::move(e));
  }
  return out;
}

// Gives the first match in the window system's order. A null title matches any window of the
// class, while an empty one matches only an empty title.
HWND FindTopLevelWindow(std::string_view className, const char* title) {
  for (const WindowEntry& e : TopLevelWindows())
    if (e.className == className && (title == nullptr || e.title == title)) return e.hwnd;
  return nullptr;
}

std::vector<ControlEntry> ControlTree(HWND hWnd) {
  std::vector<ControlEntry> out;
  WindowSystem& ws = WindowSystem::Instance();
  CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hWnd);
  if (pm == nullptr) return out;
  // Brings the rectangles up to date before they are read. Inside a native callback the layout is
  // left alone and the tree is reported as it stands.
  if (!ws.InNativeCallback()) pm->UpdateLayout();
  if (CControlUI* root = pm->GetRoot()) Walk(pm, root, 0, out);
  return out;
}

// When several controls share the name, the first in tree order wins; when none has it, the result
// is a default entry.
ControlEntry FindControlEntry(HWND hWnd, std::string_view name) {
  for (ControlEntry& e : ControlTree(hWnd))
    if (e.name == name) return e;
  return ControlEntry{};
}

std::string FormatWindowLine(const WindowEntry& e) {
  return "window " + Hex(e.hwnd) + " class=" + e.className + " owner=" + Hex(e.owner) +
         " rect=" + Rect(e.rect) + " visible=" + (e.visible ? "1" : "0") +
         " enabled=" + (e.enabled ? "1" : "0") + " focus=" + (e.focused ? "1" : "0") +
         " title=" + Quote(e.title);
}

std::string FormatControlLine(HWND hWnd, const ControlEntry& e) {
  return "control " + Hex(hWnd) + " " + std::to_string(e.depth) + " class=" + e.className +
         " rect=" + Rect(e.rect) + " visible=" + (e.visible ? "1" : "0") +
         " enabled=" + (e.enabled ? "1" : "0") + " selected=" + (e.selected ? "1" : "0") +
         " name=" + Quote(e.name) + " text=" + Quote(e.text);
}

std::string Snapshot() {
  std::string out;
  for (const WindowEntry& w : TopLevelWindows()) {
    out += FormatWindowLine(w) + "\n";
    for (const ControlEntry& c : ControlTree(w.hwnd)) out += FormatControlLine(w.hwnd, c) + "\n";
  }
  return out;
}

void OnLoopIdle() {
  DumpSink& sink = Sink();
  if (sink.kind == DumpSink::Kind::kNone || sink.busy) return;
  // Laying out a tree may notify handlers that run nested loops: no second
  // snapshot starts meanwhile.
  sink.busy = true;
  std::string body = Snapshot();
  // Compares the body without its begin and end lines, whose running number would make every
  // snapshot look new.
  if (body != sink.last) {
    sink.Write(body);
    sink.last = std::move(body);
  }
  sink.busy = false;
}

void DumpWhenIdle() {
  // Repeated calls add the hook once; a second hook would build the snapshot twice on each idle.
  static bool added = false;
  if (added) return;
  added = true;
  WindowSystem::Instance().AddIdleHook(&OnLoopIdle);
}

}  // namespace zt::inspect
