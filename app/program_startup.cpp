/*
 * Reads start-up options and carries a front end through its run. Drives parsed by
 * ReadStartupOption pile up in the caller's vector, which StartupDiskSource can turn into a
 * source. RunProgram takes the host through its steps in a fixed order.
 */
#include "app/program_startup.h"

#include "app/disk_autoplay.h"
#include "app/single_instance.h"
#include "base/diagnostics.h"

namespace zt {

StartupOption ReadStartupOption(const std::vector<std::string>& args, size_t* i,
                                std::vector<DriveSpec>* drives, std::string* error) {
  const std::string& a = args[*i];
  std::string driveSpec;
  if (a == "--disk") {
    if (*i + 1 >= args.size()) return StartupOption::kValueMissing;
    // The index ends on the value, not on the option: --disk at 1 leaves *i at 2.
    driveSpec = args[++*i];
  } else if (a.rfind("--disk=", 0) == 0) {
    driveSpec = a.substr(7);
  } else if (a == "--verbose") {
    SetDiagnosticsEnabled(true);
    return StartupOption::kTaken;
  } else {
    return StartupOption::kNone;
  }
  DriveSpec drive;
  std::string reason;
  if (!DiskSource::ParseDrive(driveSpec, &drive, &reason)) {
    *error = "--disk ";
    *error += reason;
    return StartupOption::kBadDrive;
  }
  drives->push_back(drive);
  return StartupOption::kTaken;
}

DiskSource StartupDiskSource(const std::vector<DriveSpec>& named) {
  DiskSource source;
  if (!named.empty()) source.SetDrives(named);
  return source;
}

int32_t RunProgram(IProgramHost& host) {
  DiskAutoPlay autoPlay;  // switched back on when it goes out of scope
  autoPlay.Disable(false);
  host.SetInstance();
  // The host is asked first, so one that answers false never takes the lock here.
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
