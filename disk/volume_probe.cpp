#include "disk/volume_probe.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "disk/drive_file.h"
#include "disk/listing_scope.h"
#include "disk/mount_point_list.h"
#include "disk/platform/file_data_extents.h"
#include "disk/platform/file_system_space.h"
#include "disk/volume_space.h"

namespace zt {
namespace {

// A drive kept open for probing, with the map of where its image file
// holds data while one listing lasts.
struct ProbeDrive {
  std::unique_ptr<DriveFile> file;
  uint64_t extentsGeneration = 0;  // 0: not read in this listing
  std::optional<FileDataExtents> extents;
};

// The probing handles, one a drive path.
std::map<std::string, ProbeDrive>& ProbeDrives() {
  static std::map<std::string, ProbeDrive> drives;
  return drives;
}

// The drive asked for last: a listing probes the partitions of one drive
// after another, so most lookups are answered here without the map.
struct LastProbeDrive {
  const std::string* path = nullptr;  // the key in ProbeDrives
  ProbeDrive* drive = nullptr;
};

LastProbeDrive& LastProbed() {
  static LastProbeDrive last;
  return last;
}

ProbeDrive* ProbeDriveFor(const DriveSpec& driveSpec) {
  LastProbeDrive& last = LastProbed();
  if (last.path != nullptr && *last.path == driveSpec.path) return last.drive;
  auto& drives = ProbeDrives();
  auto it = drives.find(driveSpec.path);
  if (it == drives.end()) {
    auto drive = std::make_unique<DriveFile>(driveSpec);
    if (drive->Open(driveSpec, /*readOnly=*/true) != 0) return nullptr;
    ProbeDrive probed;
    probed.file = std::move(drive);
    it = drives.emplace(driveSpec.path, std::move(probed)).first;
  }
  last = LastProbeDrive{&it->first, &it->second};
  return &it->second;
}

void ProbeRange(ProbeDrive& drive, uint64_t byteOffset, uint64_t byteLength, VolumeInfo* out);

// Answers are kept by drive handle, which lives as long as the answers do
// (ResetVolumeProbeCache drops both), so no path is copied or compared.
struct ProbeKey {
  const ProbeDrive* drive;
  uint64_t offset;
  uint64_t length;
  bool operator<(const ProbeKey& o) const {
    return std::tie(drive, offset, length) < std::tie(o.drive, o.offset, o.length);
  }
};

ListingScopeCache<ProbeKey, VolumeInfo>& RememberedProbes() {
  static ListingScopeCache<ProbeKey, VolumeInfo> probes;
  return probes;
}

// What reading an unmounted volume's own structures gave, ok false when it
// gave nothing.
struct RememberedSpace {
  bool ok = false;
  VolumeSpace figures;
};

ListingScopeCache<ProbeKey, RememberedSpace>& RememberedSpaces() {
  static ListingScopeCache<ProbeKey, RememberedSpace> spaces;
  return spaces;
}

}  // namespace

std::string VolumeNameFor(const std::string& type, const std::string& version) {
  if (type == "vfat") return version == "FAT32" ? "FAT32" : "FAT";
  if (type == "ntfs") return "NTFS";
  if (type == "exfat") return "exFAT";
  return type;
}

void ResetVolumeProbeCache() {
  LastProbed() = LastProbeDrive{};
  ProbeDrives().clear();
  RememberedProbes().Clear();
  RememberedSpaces().Clear();
}

bool ProbeVolume(const DriveSpec& driveSpec, uint64_t byteOffset, uint64_t byteLength,
                 VolumeInfo* out) {
  *out = VolumeInfo();
  ProbeDrive* drive = ProbeDriveFor(driveSpec);
  if (drive == nullptr) return false;
  const ProbeKey key{drive, byteOffset, byteLength};
  if (const VolumeInfo* known = RememberedProbes().Find(key)) {
    *out = *known;
    return true;
  }
  ProbeRange(*drive, byteOffset, byteLength, out);
  RememberedProbes().Remember(key, *out);
  return true;
}

namespace {

// True when the range of an image file holds no data at all: it reads as
// zeros, so no signature can be in it and libblkid need not look. Inside a
// listing one extent map of the file answers for all its partitions;
// otherwise (or where the file system keeps no such map) one lseek per
// range instead of the dozens of reads a probe makes. Block devices (which
// do not report holes) are always probed.
bool IsHoleOnly(ProbeDrive& drive, uint64_t offset, uint64_t length) {
  if (drive.file->IsBlockDevice()) return false;
  if (ListingScope::Active()) {
    if (drive.extentsGeneration != ListingScope::Generation()) {
      drive.extents = FileDataExtents::Read(drive.file->Fd());
      drive.extentsGeneration = ListingScope::Generation();
    }
    if (drive.extents) return !drive.extents->HasDataIn(offset, length);
  }
  const off_t data = lseek(drive.file->Fd(), static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) return errno == ENXIO;
  return static_cast<uint64_t>(data) >= offset + length;
}

// One libblkid pass over the range. onlyNamed restricts it to the file
// systems the partition model names. -1 when nothing was found, -2 when
// signatures contradict each other, 0 with out filled.
int SafeProbeRange(int fd, uint64_t byteOffset, uint64_t byteLength, bool onlyNamed,
                   VolumeInfo* out) {
  blkid_probe pr = blkid_new_probe();
  if (pr == nullptr) return -1;
  int result = -1;
  if (blkid_probe_set_device(pr, fd, static_cast<blkid_loff_t>(byteOffset),
                             static_cast<blkid_loff_t>(byteLength)) == 0) {
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_enable_partitions(pr, 0);
    blkid_probe_set_superblocks_flags(
        pr, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_VERSION);
    if (onlyNamed) {
      char vfat[] = "vfat", ntfs[] = "ntfs", exfat[] = "exfat";
      char* named[] = {vfat, ntfs, exfat, nullptr};
      blkid_probe_filter_superblocks_type(pr, BLKID_FLTR_ONLYIN, named);
    } else {
      // RAID member signatures are looked for at the end of the range, each
      // at its own place: most of the cost of a probe, for names the
      // partition model never uses (it keeps such a partition by its type
      // byte). The whole-drive probe still looks for them.
      blkid_probe_filter_superblocks_usage(pr, BLKID_FLTR_NOTIN, BLKID_USAGE_RAID);
    }
    const int rc = blkid_do_safeprobe(pr);
    if (rc == 0) {
      const char* type = nullptr;
      const char* version = nullptr;
      const char* label = nullptr;
      blkid_probe_lookup_value(pr, "TYPE", &type, nullptr);
      blkid_probe_lookup_value(pr, "VERSION", &version, nullptr);
      if (type != nullptr) out->fileSystemName = VolumeNameFor(type, version ? version : "");
      if (blkid_probe_lookup_value(pr, "LABEL", &label, nullptr) == 0 && label != nullptr)
        out->label = label;
      result = 0;
    } else if (rc == -2) {
      result = -2;
    }
  }
  blkid_free_probe(pr);
  // libblkid turns read-ahead off on the descriptor it is given; the
  // drive's own readers that follow (tables, space figures) read runs of
  // sectors, and on a block device whose cache starts cold in every
  // process each miss is a round trip to the device.
  posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
  return result;
}

void ProbeRange(ProbeDrive& probed, uint64_t byteOffset, uint64_t byteLength, VolumeInfo* out) {
  const DriveFile& drive = *probed.file;
  if (byteOffset >= drive.SizeBytes()) return;
  if (byteLength > drive.SizeBytes() - byteOffset) byteLength = drive.SizeBytes() - byteOffset;
  if (byteLength == 0) return;
  if (IsHoleOnly(probed, byteOffset, byteLength)) return;
  // FAT, NTFS and exFAT first: a handful of reads where probing every type
  // costs a few dozen, and they are what the partition model names. Only
  // when none of them is there does the full probe look for the rest.
  const int named = SafeProbeRange(drive.Fd(), byteOffset, byteLength, true, out);
  if (named == 0 || named == -2) return;
  SafeProbeRange(drive.Fd(), byteOffset, byteLength, false, out);
}

}  // namespace

namespace {

bool MountSpace(const MountedVolumeRecord* r, uint64_t* totalBytes, uint64_t* freeBytes) {
  if (r == nullptr || r->mountPoint.empty()) return false;
  return MountedFileSystemSpace(r->mountPoint, totalBytes, freeBytes);
}

}  // namespace

bool QueryVolumeSpace(char driveLetter, uint64_t* totalBytes, uint64_t* freeBytes) {
  return MountSpace(MountPointList::Instance().FindByLetter(driveLetter), totalBytes, freeBytes);
}

bool QueryPartitionSpace(int32_t diskNumber, const DriveSpec& driveSpec, uint64_t byteOffset,
                         uint64_t byteLength, const std::string& fileSystemName,
                         uint64_t* totalBytes, uint64_t* freeBytes) {
  if (diskNumber < 0) return false;
  const MountedVolumeRecord* r = MountPointList::Instance().FindRecord(
      static_cast<uint32_t>(diskNumber), static_cast<int64_t>(byteOffset));
  if (r != nullptr && !r->mountPoint.empty()) {
    // A mounted volume's own figures are the live ones; its sectors on the
    // drive may lag behind the mount's cache.
    return MountSpace(r, totalBytes, freeBytes);
  }
  const bool fat = fileSystemName == "FAT32" || fileSystemName == "FAT";
  const bool exfat = fileSystemName == "exFAT";
  if (!fat && !exfat && fileSystemName != "NTFS") return false;
  ProbeDrive* probed = ProbeDriveFor(driveSpec);
  if (probed == nullptr) return false;
  const DriveFile* drive = probed->file.get();
  const ProbeKey key{probed, byteOffset, byteLength};
  RememberedSpace space;
  if (const RememberedSpace* known = RememberedSpaces().Find(key)) {
    space = *known;
  } else {
    const VolumeBytes volume(drive->Fd(), drive->IsBlockDevice(), byteOffset, byteLength,
                             drive->SizeBytes());
    space.ok = fat     ? ReadFatVolumeSpace(volume, &space.figures)
               : exfat ? ReadExfatVolumeSpace(volume, &space.figures)
                       : ReadNtfsVolumeSpace(volume, &space.figures);
    space.ok = space.ok && space.figures.freeBytes <= space.figures.totalBytes;
    RememberedSpaces().Remember(key, space);
  }
  if (!space.ok) return false;
  *totalBytes = space.figures.totalBytes;
  *freeBytes = space.figures.freeBytes;
  return true;
}

}  // namespace zt
