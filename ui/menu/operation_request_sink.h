// IOperationRequestSink: the window that carries out the operations a menu
// entry asks for. The main window implements it by posting its operation
// request message to itself, so the request is handled only after the menu
// that asked for it has finished its notification and closed.
#pragma once

namespace zt {

class IOperationRequestSink {
 public:
  virtual ~IOperationRequestSink() = default;
  // mode 0: create a partition, 1: format a partition. Must not run the
  // operation on the spot.
  virtual void PostOperationRequest(int mode) = 0;
};

}  // namespace zt
