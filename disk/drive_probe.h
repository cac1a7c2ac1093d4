// Everything the disk list needs to know about one drive before deciding
// whether to list it: size and geometry, removability, the disk type of its
// first sectors and what libblkid finds on it. Probing only reads.
//
// DecideDisk turns a probe into the listing decision. It is the one place
// that says which drives are listed, which are left out, and the single
// case in which listing writes to a drive (a blank drive gets an empty MBR).
#pragma once

#include <cstdint>
#include <string>

#include "disk/disk_classify.h"
#include "disk/disk_content_probe.h"

namespace zt {

class DriveFile;

struct DriveProbe {
  std::string path;
  bool isBlockDevice = false;
  bool readOnly = false;
  bool removable = false;
  int32_t bytesPerSector = 512;
  int32_t tracksPerCylinder = 255;  // heads
  int32_t sectorsPerTrack = 63;
  uint64_t totalSectors = 0;
  int32_t classifiedType = 6;  // ClassifyDisk result
  bool tableEmpty = true;      // bytes 446..509 of sector 0 all zero
  DiskContent content;
};

// Probes the open drive. probe receives the first 8192 bytes. 0, or the
// errno of a failed geometry query (the drive is then skipped).
uint32_t ProbeDrive(DriveFile& drive, bool removableSetting, int32_t imageSectorSize,
                    uint8_t probe[kProbeBytes], DriveProbe* out);

// Inside a ListingScope, the probe an earlier call of the same scope made of
// this drive (same path), or null. Outside a scope always null.
const DriveProbe* RememberedDriveProbe(int32_t diskNumber, const std::string& path);
void RememberDriveProbe(int32_t diskNumber, const DriveProbe& probe);

enum class DiskAction {
  kList,               // list with diskType; nothing is written
  kInitializeAndList,  // blank: write an empty MBR, then list with diskType
  kLeaveOut,           // not listed; reason says why
};

struct DiskDecision {
  DiskAction action = DiskAction::kLeaveOut;
  int32_t diskType = 6;
  // Sector 0 is a volume boot sector: the drive is one volume and has no
  // partition table, so its boot code is never read as table entries.
  bool wholeDiskVolume = false;
  const char* reason = "";
};

// inUse: a partition of the drive is mounted, known to the kernel or held
// by a stacked device; such a drive is never initialised.
DiskDecision DecideDisk(const DriveProbe& probe, bool inUse);

}  // namespace zt
