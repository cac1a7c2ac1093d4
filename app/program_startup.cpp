#include "app/program_startup.h"

#include "app/disk_autoplay.h"
#include "app/single_instance.h"

namespace zt {

int32_t RunProgram(IProgramHost& host) {
  DiskAutoPlay autoPlay;  // switched back on when it goes out of scope
  autoPlay.Disable(false);
  host.SetInstance();
  if (host.IsSingleInstance() && IsAlreadyRunning()) {
    host.ShowAlreadyRunning(kAlreadyRunningText);
    return 0;
  }
  if (!host.Initialize()) return 0;
  if (!host.CreateMainWindow()) return 0;
  host.RunMessageLoop();
  host.FreeResources();
  host.Uninitialize();
  return 0;
}

}  // namespace zt
