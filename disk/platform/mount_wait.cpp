/*
 * Sends each wait through one process-wide function slot: when the slot is filled that function is
 * called instead, otherwise the calling thread sleeps.
 */
#include "disk/platform/mount_wait.h"

#include <chrono>
#include <thread>

namespace zt {

namespace {
std::function<void(int)>& Replacement() {
  static std::function<void(int)> wait;
  return wait;
}
}  // namespace

void MountWait(int milliseconds) {
  if (Replacement()) {
    Replacement()(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetMountWaitForTest(std::function<void(int)> wait) { Replacement() = std::move(wait); }

}  // namespace zt
