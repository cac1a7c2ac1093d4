#include "app/apply_reporter.h"

#include <chrono>
#include <thread>

#include "disk/platform/mount_wait.h"

namespace zt {

// The same wait as mounting uses, so one replacement shortens every fixed
// wait of an apply in tests.
void IApplyReporter::Wait(int milliseconds) { MountWait(milliseconds); }

void IApplyReporter::ShowFormatError(const std::string& caption, const std::string& text,
                                     const std::string& reason) {
  ShowError(caption, reason.empty() ? text : text + "\n" + reason);
}

void IApplyReporter::WaitUntil(int milliseconds, const std::function<bool()>& settled) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!settled() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zt
