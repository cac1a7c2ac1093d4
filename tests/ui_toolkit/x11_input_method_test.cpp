// The input method SDL asks for is opened at the first key, not when it is
// asked for; from that key on it composes as the real one does (a dead key
// then a letter gives the accented letter) and plain keys give their text.
// Needs an X server (DISPLAY); Xlib's own method, whatever runs on the desk.
#include "ui/toolkit/window/backend/x11_input_method.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace zt {
namespace {

// The next event that is not a keyboard mapping change (tests running
// beside this one type through remapped keys); false when none is queued.
bool NextEvent(Display* display, XEvent* event) {
  while (XPending(display) > 0) {
    XNextEvent(display, event);
    if (event->type != MappingNotify) return true;
    XRefreshKeyboardMapping(&event->xmapping);
  }
  return false;
}

// A keycode with no symbols (from the top: xdotool takes its scratch key
// from the bottom), given `sym` for the test and emptied again.
class SpareKey {
 public:
  SpareKey(Display* display, KeySym sym) : m_display(display) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per);
    for (int code = max; code >= min && m_code == 0; --code) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(code - min) * per + i] == NoSymbol;
      if (empty) m_code = code;
    }
    XFree(map);
    if (m_code == 0) return;
    XChangeKeyboardMapping(display, m_code, 1, &sym, 1);
    XSync(display, False);
    XEvent event;
    while (NextEvent(display, &event)) {
    }
  }
  ~SpareKey() {
    if (m_code == 0) return;
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(m_display, m_code, 1, &none, 1);
    XSync(m_display, False);
  }
  int Code() const { return m_code; }

 private:
  Display* m_display;
  int m_code = 0;
};

XEvent KeyPressOf(Display* display, Window window, int keycode) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = static_cast<unsigned>(keycode);
  event.xkey.same_screen = True;
  return event;
}

// The text the context gives for the key, after the filter had it; empty
// while the filter keeps it (a dead key waiting for its letter). A key the
// filter composed comes back as an event of its own.
std::string TextOf(Display* display, XIC ic, XEvent event) {
  if (XFilterEvent(&event, None)) {
    if (!NextEvent(display, &event) || XFilterEvent(&event, None)) return "";
  }
  char buffer[32];
  KeySym sym = NoSymbol;
  Status status = 0;
  const int n = Xutf8LookupString(ic, &event.xkey, buffer, sizeof buffer, &sym, &status);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

TEST(X11InputMethodTest, OpensAtTheFirstKeyAndComposesFromIt) {
  UseDeferredInputMethod();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) GTEST_SKIP() << "no X server";
  const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr || !XSupportsLocale()) {
    XCloseDisplay(display);
    GTEST_SKIP() << "no UTF-8 locale";
  }
  XSetLocaleModifiers("@im=none");
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask);

  XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
  ASSERT_NE(im, nullptr);
  XIC ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                     XNFocusWindow, window, nullptr);
  ASSERT_NE(ic, nullptr);
  unsigned long filtered = 0;
  EXPECT_EQ(XGetICValues(ic, XNFilterEvents, &filtered, nullptr), nullptr);
  EXPECT_TRUE(filtered & KeyPressMask);
  XSetICFocus(ic);
  // Asked for, not opened: the Compose file is not read yet.
  EXPECT_FALSE(IsInputMethodOpen(im));
  // The locale changes back as SDL's does; the method keeps the one it was
  // asked for in.
  std::setlocale(LC_ALL, oldLocale.c_str());

  const int e = XKeysymToKeycode(display, XK_e);
  ASSERT_NE(e, 0);
  {
    SpareKey dead(display, XK_dead_acute);
    if (dead.Code() == 0) GTEST_SKIP() << "no spare keycode for a dead key";
    EXPECT_EQ(TextOf(display, ic, KeyPressOf(display, window, dead.Code())), "");
    EXPECT_TRUE(IsInputMethodOpen(im));
    EXPECT_EQ(TextOf(display, ic, KeyPressOf(display, window, e)), "\xC3\xA9");  // é
  }
  EXPECT_EQ(TextOf(display, ic, KeyPressOf(display, window, e)), "e");

  XUnsetICFocus(ic);
  XDestroyIC(ic);
  XCloseIM(im);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace zt
