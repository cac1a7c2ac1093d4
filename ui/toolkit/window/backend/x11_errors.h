// Errors from the X server about windows we have already let go.
//
// Requests reach the server asynchronously: a focus, shape or client
// message request issued for one of our windows (or by SDL on its behalf)
// may be processed after that window was destroyed, or be aimed at a
// foreign window that went away (a selection requestor). The server then
// answers BadWindow, and Xlib's default handler ends the program. Such an
// error changes nothing on screen, so it is dropped; every other error goes
// to the handler that was installed before ours.
#pragma once

struct SDL_Window;

namespace zt {

// Installs the handler (once per process) when `window` lives on X11 and
// records the window as one of ours.
void WatchX11Window(SDL_Window* window);
// Called just before the window is destroyed: from now on an error about it
// is expected and harmless.
void ReleaseX11Window(SDL_Window* window);

// The decision of the handler, kept apart for tests: whether an error of
// `errorCode` for request `requestCode` about `resource` is harmless given
// the windows we still hold.
bool IsHarmlessX11Error(unsigned char errorCode, unsigned char requestCode, unsigned long resource);
// Records `resource` as held (true) or let go (false) by the test.
void NoteX11WindowForTest(unsigned long resource, bool held);
// How many errors the handler has dropped so far.
unsigned long DroppedX11Errors();

}  // namespace zt
