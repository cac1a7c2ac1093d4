// The start-up and shutdown order of the program, free of any window type.
//
// AutoPlay goes off first and comes back on, on every return path; a second
// copy shows "Zelvaran Tessaly is running!" and ends; then the front end
// initialises, builds its main window and runs until that window is gone.
// The graphical program and the command line both run through here.
#pragma once

#include <cstdint>

namespace zt {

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
