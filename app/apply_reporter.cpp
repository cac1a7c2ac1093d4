#include "app/apply_reporter.h"

#include "disk/volume_mount_wait.h"

namespace zt {

// The same wait as mounting uses, so one replacement shortens every fixed
// wait of an apply in tests.
void IApplyReporter::Wait(int milliseconds) { MountWait(milliseconds); }

void IApplyReporter::ShowFormatError(const std::string& caption, const std::string& text,
                                     const std::string& reason) {
  ShowError(caption, reason.empty() ? text : text + "\n" + reason);
}

}  // namespace zt
