// A left button press and release synthesised at the pointer's current
// position, as if the user had clicked there: the input goes through the
// window's queue like real input, after the event that asked for it.
#pragma once

namespace zt {

class CPaintManagerUI;

// Queues a press and a release at the pointer's position over the window of
// `manager`; nothing without a manager or window.
void SynthesizeClickAtPointer(CPaintManagerUI* manager);

}  // namespace zt
