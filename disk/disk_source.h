// Which drives the program works on, and how disk numbers map to them: a
// value the program's entry hands to the disk list (DiskManager), which
// gives each listed drive's DriveSpec to its item.
//
// Disk number N is the N-th drive of the source. The source is, in this
// order: drives named by the front end (--disk DRIVE, repeatable), else the
// DISKFORMATTER_DISKS setting (DRIVEs separated by ';' or newlines), else every
// whole-disk block device under /sys/block sorted by name (no ram, zram, or
// loop device without a backing file). A DRIVE is a path to an image file or a
// block device, optionally followed by flags: "PATH,sector=4096,removable".
// A relative PATH is made absolute as soon as it is parsed, against the
// working directory of that moment, so every later step names the same file.
// Tests always name their drives so the machine's disks are never reached.
//
// A setting with an item that does not parse names no drives at all: a
// dropped item would move every later drive up one number, and a command
// meant for one image would land on another. The front ends refuse to run
// then (SettingError says which item).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_spec.h"

namespace zt {

class DiskSource {
 public:
  // The default source: DISKFORMATTER_DISKS, else the machine's disks.
  DiskSource() = default;
  // A source of exactly these drives, as SetDrives makes it.
  static DiskSource Named(std::vector<DriveSpec> drives);

  // Parses one DRIVE. false (with a reason) for an unknown flag or a bad size.
  static bool ParseDrive(const std::string& driveSpec, DriveSpec* out, std::string* error);
  // Parses a DISKFORMATTER_DISKS value: DRIVEs separated by ';' or newlines,
  // blank items skipped. false (with the reason of the first item that does
  // not parse, which it names) leaves *out empty.
  static bool ParseSetting(const std::string& text, std::vector<DriveSpec>* out,
                           std::string* error);

  // Replaces the source with explicitly named drives (the --disk list).
  void SetDrives(std::vector<DriveSpec> drives);
  // Back to the default: DISKFORMATTER_DISKS, else the machine's disks.
  void Reset();

  // The drives, resolved on first use after SetDrives/Reset.
  const std::vector<DriveSpec>& Drives() const;
  int32_t GetDriveCount() const { return static_cast<int32_t>(Drives().size()); }
  // null when diskNumber is not a drive of the source.
  const DriveSpec* GetDrive(int32_t diskNumber) const;
  // Whether the drives were named (--disk or DISKFORMATTER_DISKS) rather
  // than found on the machine.
  bool NamesDrives() const {
    Drives();
    return m_named;
  }
  // Why DISKFORMATTER_DISKS was not taken ("DISKFORMATTER_DISKS: ..."),
  // when the source comes from it and an item does not parse; empty
  // otherwise. The source then holds no drive.
  const std::string& SettingError() const {
    Drives();
    return m_settingError;
  }

 private:
  // Resolved on first use: the setting and the machine are read then.
  mutable bool m_resolved = false;
  mutable bool m_named = false;
  mutable std::string m_settingError;
  mutable std::vector<DriveSpec> m_drives;
};

}  // namespace zt
