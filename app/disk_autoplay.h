// Switches desktop AutoPlay off while the program runs and back on after.
//
// The switch is the value DisableAutoplay (1 off, 0 on) in section
// [AutoplayHandlers] of the program's settings file (SettingsFilePath).
// Undoing a write means writing the opposite value, not restoring what was
// there before. The real protection of a disk being rewritten is the disk
// lock of the volume control; this value is for desktop helpers that honour
// it. Failures are only traced: the program runs on with the value as it is.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

// diskformatter/settings.ini in the user's configuration directory
// (UserConfigFile); empty when the user has no home at all.
std::string SettingsFilePath();

class DiskAutoPlay {
 public:
  DiskAutoPlay();  // then OpenKey
  ~DiskAutoPlay();
  DiskAutoPlay(const DiskAutoPlay&) = delete;
  DiskAutoPlay& operator=(const DiskAutoPlay&) = delete;

  // Makes sure the settings file exists; false (traced) when it cannot.
  bool OpenKey();
  // Writes 1; keep: leave it written when this object is destroyed.
  bool Disable(bool keep);
  // Writes 0.
  bool Enable(bool keep);

 private:
  bool Write(const char* value, const char* what, int32_t state, bool keep);

  std::string m_hKey;  // the settings file; empty when it could not be opened
  bool m_bKeep = false;
  int32_t m_nState = 0;  // 0 nothing written, 1 Disable wrote, 2 Enable wrote
};

}  // namespace zt
