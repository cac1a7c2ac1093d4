// The two private messages of the main window, and the call that asks it to
// start an operation.
//
// Requests are posted, never handled on the spot, so the notification or
// menu handler that asked finishes (and a menu window is gone) before the
// dialog opens. Two posts deliver two requests, handled one after the other.
#pragma once

#include <cstdint>

namespace zt {

constexpr uint32_t kWmUser = 0x400;
constexpr uint32_t UM_OPERATION_REQUEST = kWmUser + 1;  // wParam: mode, 0 create, 1 format
constexpr uint32_t UM_REFILL_OPERATIONS = kWmUser + 2;  // refill the operations list

constexpr int32_t kOperationCreate = 0;
constexpr int32_t kOperationFormat = 1;

// Whatever has a message queue: the main window of the graphical program.
class IMessagePoster {
 public:
  virtual ~IMessagePoster() = default;
  // Queues the message and returns at once.
  virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// Posts UM_OPERATION_REQUEST with wParam = mode and lParam = 0.
inline void PostOperationRequest(IMessagePoster& window, int32_t mode) {
  window.PostMessage(UM_OPERATION_REQUEST, static_cast<uintptr_t>(mode), 0);
}

}  // namespace zt
