// The one way out of an apply sequence once it holds a drive or a volume:
// on every return, the failure already reported, what is held is released
// and then the disks are read again, so no path can forget either or do
// them out of order.
#pragma once

#include <functional>
#include <utility>

#include "app/apply_reporter.h"

namespace zt {

class ApplyExit {
 public:
  // release lets go of what the sequence holds; it may run more than once.
  ApplyExit(IApplyReporter& reporter, std::function<void()> release)
      : m_reporter(reporter), m_release(std::move(release)) {}
  ~ApplyExit() { Finish(); }
  ApplyExit(const ApplyExit&) = delete;
  ApplyExit& operator=(const ApplyExit&) = delete;

  // Releases now, for a message that must come after the release; the
  // reload still follows on return.
  void Release() {
    if (m_release) m_release();
    m_release = nullptr;
  }
  // Releases and reloads now, for a message that must name what the
  // reload shows; nothing is left for the return.
  void Finish() {
    if (m_finished) return;
    m_finished = true;
    Release();
    m_reporter.ReloadDisks();
  }

 private:
  IApplyReporter& m_reporter;
  std::function<void()> m_release;
  bool m_finished = false;
};

}  // namespace zt
