/*
 * Gathers the facts about an open drive into a DriveProbe, remembers probes by disk number in a
 * listing scope cache, and decides from a probe whether the disk is listed, initialized and
 * listed, or given a reason instead. ProbeDrive works on the descriptor as it finds it, so the
 * drive must be open beforehand. DecideDisk itself changes nothing on the disk: it only returns
 * the action.
 */
#include "disk/drive_probe.h"

#include <sys/stat.h>

#include <cerrno>

#include "disk/disk_type.h"
#include "disk/drive_file.h"
#include "disk/listing_scope.h"
#include "disk/platform/drive_node.h"
#include "disk/platform/sysfs_block.h"

namespace zt {

uint32_t ProbeDrive(DriveFile& drive, bool removableSetting, int32_t imageSectorSize,
                    uint8_t probe[kProbeBytes], DriveProbe* out) {
  *out = DriveProbe();
  out->path = drive.Path();
  out->isBlockDevice = drive.IsBlockDevice();
  out->readOnly = drive.IsReadOnly();
  const int fd = drive.Fd();
  if (drive.IsBlockDevice()) {
    int32_t sectorSize = 0;
    if (uint32_t rc = ReadBlockSectorSize(fd, &sectorSize)) return rc;
    // Also turns away zero, which the division below could not take.
    if (sectorSize < 512) return EINVAL;
    out->bytesPerSector = sectorSize;
    ReadBlockGeometry(fd, &out->tracksPerCylinder, &out->sectorsPerTrack);
    struct stat st {};
    if (fstat(fd, &st) == 0) out->removable = IsRemovableDevice(st.st_rdev);
  } else {
    // Taken from the caller unchecked; it must be positive because the drive size is divided by
    // it.
    out->bytesPerSector = imageSectorSize;
    out->removable = removableSetting;
  }
  // Counts whole sectors only: 1000000 bytes at 512 per sector give 1953, and the last 64 bytes
  // are left out. An image shorter than one sector gives 0.
  out->totalSectors = drive.SizeBytes() / static_cast<uint64_t>(out->bytesPerSector);
  out->classifiedType = ClassifyDisk(fd, out->bytesPerSector, probe);
  // Looks at the same buffer that ClassifyDisk was given, so it has to stay after that call.
  out->tableEmpty = IsPartitionTableEmpty(probe);
  out->content = ProbeDiskContent(fd);
  return 0;
}

namespace {

ListingScopeCache<int32_t, DriveProbe>& RememberedProbes() {
  static ListingScopeCache<int32_t, DriveProbe> probes;
  return probes;
}

}  // namespace

const DriveProbe* RememberedDriveProbe(int32_t diskNumber, const std::string& path) {
  const DriveProbe* probe = RememberedProbes().Find(diskNumber);
  // The path is compared as well, so a probe kept under this number for a different drive is not
  // returned.
  return probe != nullptr && probe->path == path ? probe : nullptr;
}

void RememberDriveProbe(int32_t diskNumber, const DriveProbe& probe) {
  RememberedProbes().Remember(diskNumber, probe);
}

DiskDecision DecideDisk(const DriveProbe& probe, bool inUse) {
  DiskDecision d;
  const int32_t listedType = probe.removable ? kDiskTypeRemovableMedia : kDiskTypeMbr;
  // A volume boot sector at sector 0: one volume, no table. Removable media
  // are listed as that one volume; a fixed drive is left alone.
  if (probe.content.HasVolumeAtSectorZero()) {
    if (!probe.removable) {
      d.reason = "file system on the whole drive";
      return d;
    }
    d.action = DiskAction::kList;
    d.diskType = kDiskTypeRemovableMedia;
    d.wholeDiskVolume = true;
    return d;
  }
  // Volume boot sectors are dealt with above because they can end in the same 0x55AA signature as
  // an MBR.
  switch (probe.classifiedType) {
    case kDiskTypeMbr:
      d.action = DiskAction::kList;
      d.diskType = listedType;
      return d;
    case kDiskTypeUninitialized:
      if (!probe.tableEmpty) {
        // A zero signature over a table that lists partitions: listed as it
        // is; writing a signature would be a change nobody asked for.
        d.action = DiskAction::kList;
        d.diskType = listedType;
        return d;
      }
      // The one branch that asks for initialization, so both conditions must hold: a blank disk
      // that is in use falls through to the cases below.
      if (probe.content.IsBlank() && !inUse) {
        d.action = DiskAction::kInitializeAndList;
        d.diskType = listedType;
        return d;
      }
      if (probe.removable) {
        d.action = DiskAction::kList;
        d.diskType = kDiskTypeRemovableMedia;
        return d;
      }
      // Being in use is named first, even when the disk is also not blank.
      d.reason = inUse ? "no partition table, but in use" : "no partition table, not blank";
      return d;
    default:
      if (probe.removable) {
        d.action = DiskAction::kList;
        d.diskType = kDiskTypeRemovableMedia;
        return d;
      }
      // Size is tested first, so a 300-byte image is reported as too small whatever type it was
      // classified as.
      d.reason = probe.totalSectors == 0                    ? "smaller than one sector"
                 : probe.classifiedType == kDiskTypeGpt     ? "GPT disk"
                 : probe.classifiedType == kDiskTypeDynamic ? "dynamic disk"
                                                            : "no MBR (no 0x55AA boot signature)";
      return d;
  }
}

}  // namespace zt
