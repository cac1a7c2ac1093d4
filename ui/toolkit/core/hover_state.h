// Hover tracking as the clickable controls share it: the pointer entering
// an enabled control sets UISTATE_HOT in its state bits, the pointer leaving
// clears it again, whether or not the control is still enabled, so a control
// disabled under the pointer does not stay hot.
#pragma once

#include "ui/toolkit/core/ui_event.h"

namespace zt {

// Applies a UIEVENT_MOUSEENTER or UIEVENT_MOUSELEAVE `eventType` to `state`.
// Returns true when the control should repaint: on entering while enabled,
// and on leaving while hot.
inline bool TrackHover(UINT& state, int eventType, bool enabled) {
  if (eventType == UIEVENT_MOUSEENTER) {
    if (!enabled) return false;
    state |= UISTATE_HOT;
    return true;
  }
  if ((state & UISTATE_HOT) == 0) return false;
  state &= ~UISTATE_HOT;
  return true;
}

}  // namespace zt
