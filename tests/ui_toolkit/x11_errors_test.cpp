// Which X errors the toolkit drops: a BadWindow about a window it has let
// go (or never held) is the server answering a request that raced with the
// window's destruction; the same error about a window still held is a real
// fault and goes to the previous handler.
#include "ui/toolkit/window/backend/x11_errors.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

constexpr unsigned char kBadWindow = 3, kBadMatch = 8, kBadAccess = 10;
constexpr unsigned char kSendEvent = 25, kSetInputFocus = 42, kConfigureWindow = 12;

TEST(X11ErrorsTest, DropsOnlyErrorsAboutWindowsNoLongerHeld) {
  NoteX11WindowForTest(0x400001, true);
  NoteX11WindowForTest(0x400002, true);
  NoteX11WindowForTest(0x400002, false);  // destroyed by us
  struct Case {
    unsigned char error, request;
    unsigned long resource;
    bool harmless;
  } cases[] = {
      {kBadWindow, kSendEvent, 0x400002, true},        // let go
      {kBadWindow, kConfigureWindow, 0x400002, true},  // let go
      {kBadWindow, kSendEvent, 0x1e00007, true},       // a foreign window that went away
      {kBadWindow, kSendEvent, 0x400001, false},       // still ours: a real fault
      {kBadMatch, kSetInputFocus, 0x400001, true},     // focus to a window unmapped meanwhile
      {kBadMatch, kConfigureWindow, 0x400002, false},  // not a race
      {kBadAccess, kSendEvent, 0x400002, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHarmlessX11Error(c.error, c.request, c.resource), c.harmless)
        << int(c.error) << " " << int(c.request) << " " << std::hex << c.resource;
  }
  NoteX11WindowForTest(0x400001, false);
}

}  // namespace
}  // namespace zt
