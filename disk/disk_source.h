// Which drives the program works on, and how disk numbers map to them.
//
// Disk number N is the N-th drive of the source. The source is, in this
// order: drives named by the front end (--disk SPEC, repeatable), else the
// DISKFORMATTER_DISKS setting (SPECs separated by ';' or newlines), else every
// whole-disk block device under /sys/block sorted by name (no ram, zram, or
// loop device without a backing file). A SPEC is a path to an image file or a
// block device, optionally followed by flags: "PATH,sector=4096,removable".
// A relative PATH is made absolute as soon as it is parsed, against the
// working directory of that moment, so every later step names the same file.
// Tests always name their drives so the machine's disks are never reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

struct DriveSpec {
  std::string path;
  int32_t sectorSize = 512;  // images only; block devices report their own
  bool removable = false;    // images only; block devices use sysfs
};

class DiskSource {
 public:
  static DiskSource& Instance();

  // Parses one SPEC. false (with a reason) for an unknown flag or a bad size.
  static bool ParseSpec(const std::string& spec, DriveSpec* out, std::string* error);

  // Replaces the source with explicitly named drives (the --disk list).
  void SetDrives(std::vector<DriveSpec> drives);
  // Back to the default: DISKFORMATTER_DISKS, else the machine's disks.
  void Reset();

  // The drives, resolved on first use after SetDrives/Reset.
  const std::vector<DriveSpec>& Drives();
  int32_t GetDriveCount() { return static_cast<int32_t>(Drives().size()); }
  // null when diskNumber is not a drive of the source.
  const DriveSpec* GetDrive(int32_t diskNumber);
  // Whether the drives were named (--disk or DISKFORMATTER_DISKS) rather
  // than found on the machine.
  bool NamesDrives() {
    Drives();
    return m_named;
  }

 private:
  bool m_resolved = false;
  bool m_explicit = false;
  bool m_named = false;
  std::vector<DriveSpec> m_drives;
};

}  // namespace zt
