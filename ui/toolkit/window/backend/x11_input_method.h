// The X input method, opened when the keyboard is first used rather than
// when SDL starts its video.
//
// SDL opens an input method as it starts on X11; with Xlib's own (local)
// method that parses the locale's whole Compose file, the largest single
// cost of starting a window. This file defines the Xlib input method
// functions SDL calls (XOpenIM, XCreateIC, XFilterEvent, Xutf8LookupString
// and the rest of the set) in the program itself, where they take
// precedence over libX11's. XOpenIM and XCreateIC only note what they were
// asked for and hand out handles of their own; the first key event that
// reaches XFilterEvent opens the real method (in the locale and with the
// modifiers SDL had set for it) and its input contexts, and from then on
// every call goes to them. Composing, dead keys and an input method server
// work as before, from the first key on.
//
// Only the calls SDL makes are covered: these handles must not reach other
// Xlib input method functions. User-interface thread only.
#pragma once

namespace zt {

// Links the definitions into the program (they are found by the dynamic
// linker, not called); the SDL backend calls it before SDL starts.
void UseDeferredInputMethod();

// Whether the real method behind `im` (an XIM from XOpenIM) has been
// opened (for tests).
bool IsInputMethodOpen(const void* im);

}  // namespace zt
