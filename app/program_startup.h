// The start-up and shutdown order of the program, free of any window type.
//
// AutoPlay goes off first and comes back on, on every return path; a second
// copy shows "Zelvaran Tessaly is running!" and ends; then the front end
// initialises, builds its main window and runs until that window is gone.
// The graphical program and the command line both run through here, and
// both read their drives and --verbose from the command line here first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_source.h"

namespace zt {

// What ReadStartupOption made of one word of the command line.
enum class StartupOption {
  kNone,          // not a start-up option: the program's own to read
  kTaken,         // read
  kValueMissing,  // --disk was the last word
  kBadDrive,      // the DRIVE does not parse; the error says why
};

// Reads the start-up option at args[*i] that both programs take before
// anything else: --disk DRIVE or --disk=DRIVE (repeatable; each drive is
// appended to drives) and --verbose (diagnostic lines on stderr). *i is
// left on the last word read. The error of kBadDrive is "--disk " and the
// reason of DiskSource::ParseDrive.
StartupOption ReadStartupOption(const std::vector<std::string>& args, size_t* i,
                                std::vector<DriveSpec>* drives, std::string* error);

// The disk source of a run: exactly the drives named, when any were; else
// the default source (DISKFORMATTER_DISKS, else the machine's disks), whose
// SettingError the program looks at before it goes on.
DiskSource StartupDiskSource(const std::vector<DriveSpec>& named);

class IProgramHost {
 public:
  virtual ~IProgramHost() = default;
  // Hands the toolkit what it needs before anything is shown.
  virtual void SetInstance() {}
  // Whether a second copy must stop. The command line answers false: its
  // commands are kept apart by the lock of the disk they write instead.
  virtual bool IsSingleInstance() const { return true; }
  // The already-running message: caption empty (the error box's default
  // "Error Message"), text, 300 x 120, modal, no parent.
  virtual void ShowAlreadyRunning(const char* text) = 0;
  // false ends the program at once.
  virtual bool Initialize() { return true; }
  // Creates, centres and shows the main window; false ends the program.
  virtual bool CreateMainWindow() = 0;
  // Runs until the main window has been destroyed.
  virtual void RunMessageLoop() = 0;
  // Frees what the window base loaded (the skin package copy).
  virtual void FreeResources() {}
  virtual void Uninitialize() {}
};

// Runs the program through host. Returns 0 on every path, as the process
// entry does.
int32_t RunProgram(IProgramHost& host);

}  // namespace zt
