#include "disk/volume_list_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/diagnostics.h"
#include "disk/disk_source.h"
#include "disk/drive_file.h"
#include "disk/drive_file_device.h"
#include "disk/drive_layout_reader.h"
#include "disk/drive_letters.h"
#include "disk/drive_probe.h"
#include "disk/mount_point_list.h"
#include "disk/platform/device_number.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/sysfs_block.h"
#include "disk/volume_path.h"
#include "disk/volume_probe.h"

namespace zt {
namespace {

constexpr int32_t kMaxDrives = 128;

struct DriveIdentity {
  bool known = false;
  bool block = false;
  dev_t rdev = 0;  // block device
  dev_t dev = 0;   // image file: device and inode of the file
  ino_t ino = 0;
};

// A volume while the list is being built.
struct Volume {
  MountedVolumeRecord record;
  dev_t kernelDev = 0;  // 0 when no kernel device shows the volume
  bool fromTable = false;
};

struct Placement {
  uint32_t diskNumber = kNoDiskNumber;
  uint64_t offset = 0;
};

void CopyVolumePath(MountedVolumeRecord& r, const std::string& path) {
  std::memset(r.volumePath, 0, sizeof(r.volumePath));
  if (path.size() < sizeof(r.volumePath)) std::memcpy(r.volumePath, path.data(), path.size());
}

// Builds the volume list in passes over the kernel's view (sysfs, loop
// bindings, the mount table) and the drives' own tables.
class VolumeListBuilder {
 public:
  explicit VolumeListBuilder(std::set<uint32_t>* inUse) : inUse_(*inUse) {}

  std::vector<MountedVolumeRecord> Build() {
    ReadMounts();
    IdentifyDrives();
    FindImageLoops();
    AddKernelVolumes();
    AddTableVolumes();
    return Finish();
  }

 private:
  void ReadMounts();
  void IdentifyDrives();
  void FindImageLoops();
  void AddKernelVolumes();
  void AddTableVolumes();
  std::vector<MountedVolumeRecord> Finish();

  int32_t BlockDrive(dev_t rdev) const;
  int32_t ImageDrive(const std::string& file) const;
  // Where a kernel device (a whole device, or a partition of it at
  // partStart) lies on a drive of the source.
  Placement Place(dev_t whole, uint64_t partStart) const;

  struct LoopOfImage {
    int32_t drive;
    uint64_t offset;
  };

  std::set<uint32_t>& inUse_;
  DiskSource& source_ = DiskSource::Instance();
  int32_t driveCount_ = 0;
  std::vector<MountEntry> mounts_;
  std::map<dev_t, std::vector<size_t>> mountsByDev_;
  dev_t rootDev_ = 0;
  bool haveRoot_ = false;
  std::vector<DriveIdentity> ids_;
  std::map<dev_t, LoopOfImage> imageLoops_;
  std::vector<Volume> volumes_;
};

void VolumeListBuilder::ReadMounts() {
  mounts_ = ReadMountTable();
  for (size_t i = 0; i < mounts_.size(); ++i) {
    mountsByDev_[mounts_[i].dev].push_back(i);
    if (mounts_[i].mountPoint == "/") {
      rootDev_ = mounts_[i].dev;
      haveRoot_ = true;
    }
  }
}

void VolumeListBuilder::IdentifyDrives() {
  driveCount_ = std::min(source_.GetDriveCount(), kMaxDrives);
  ids_.assign(static_cast<size_t>(driveCount_), DriveIdentity());
  for (int32_t n = 0; n < driveCount_; ++n) {
    struct stat st {};
    if (stat(source_.GetDrive(n)->path.c_str(), &st) != 0) continue;
    DriveIdentity& id = ids_[n];
    id.known = true;
    id.block = S_ISBLK(st.st_mode);
    id.rdev = st.st_rdev;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    if (id.block && (HasHolders(id.rdev) || !ListKernelPartitions(id.rdev).empty()))
      inUse_.insert(static_cast<uint32_t>(n));
  }
}

int32_t VolumeListBuilder::BlockDrive(dev_t rdev) const {
  for (int32_t n = 0; n < driveCount_; ++n) {
    if (ids_[n].known && ids_[n].block && ids_[n].rdev == rdev) return n;
  }
  return -1;
}

int32_t VolumeListBuilder::ImageDrive(const std::string& file) const {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return -1;
  for (int32_t n = 0; n < driveCount_; ++n) {
    if (ids_[n].known && !ids_[n].block && ids_[n].dev == st.st_dev && ids_[n].ino == st.st_ino)
      return n;
  }
  return -1;
}

void VolumeListBuilder::FindImageLoops() {
  for (const LoopBinding& loop : ListLoopBindings()) {
    const int32_t n = ImageDrive(loop.backingFile);
    if (n < 0) continue;
    imageLoops_[loop.dev] = {n, loop.offsetBytes};
    if (HasHolders(loop.dev) || !ListKernelPartitions(loop.dev).empty() ||
        mountsByDev_.count(loop.dev) != 0)
      inUse_.insert(static_cast<uint32_t>(n));
  }
}

Placement VolumeListBuilder::Place(dev_t whole, uint64_t partStart) const {
  Placement p;
  p.offset = partStart;
  const int32_t n = BlockDrive(whole);
  if (n >= 0) {
    p.diskNumber = static_cast<uint32_t>(n);
    return p;
  }
  auto it = imageLoops_.find(whole);
  if (it != imageLoops_.end()) {
    p.diskNumber = static_cast<uint32_t>(it->second.drive);
    p.offset = it->second.offset + partStart;
  }
  return p;
}

void VolumeListBuilder::AddKernelVolumes() {
  for (const std::string& name : ListClassBlockNames()) {
    const std::string dir = SysfsClassBlockDir(name);
    std::string devText;
    dev_t dev = 0;
    if (!ReadSysfsString(dir + "/dev", &devText) || !ParseDevNumber(devText, &dev)) continue;
    uint64_t number = 0, start = 0, size = 0;
    ReadSysfsNumber(dir + "/size", &size);
    Volume v;
    v.kernelDev = dev;
    v.record.devicePath = "/dev/" + name;
    if (ReadSysfsNumber(dir + "/partition", &number)) {
      ReadSysfsNumber(dir + "/start", &start);
      const Placement p = Place(WholeDiskOf(dev), start * 512);
      v.record.diskNumber = p.diskNumber;
      v.record.startOffset = static_cast<int64_t>(p.offset);
      v.record.partitionNumber = static_cast<uint32_t>(number);
    } else {
      // A whole device is a volume only when something is mounted on it
      // directly (a superfloppy, a whole-disk file system, a loop device
      // set up over one partition of an image).
      if (mountsByDev_.count(dev) == 0) continue;
      const Placement p = Place(dev, 0);
      v.record.diskNumber = p.diskNumber;
      v.record.startOffset = static_cast<int64_t>(p.offset);
    }
    v.record.length = static_cast<int64_t>(size * 512);
    volumes_.push_back(v);
  }
}

// Every partition of a listable drive is a volume, whether or not the
// kernel shows it; kernel volumes at the same place are the same volume.
void VolumeListBuilder::AddTableVolumes() {
  // Indices, not pointers: this pass appends to volumes_.
  std::map<std::pair<uint32_t, int64_t>, size_t> placeIndex;
  for (size_t i = 0; i < volumes_.size(); ++i)
    placeIndex.emplace(
        std::make_pair(volumes_[i].record.diskNumber, volumes_[i].record.startOffset), i);
  uint8_t probe[kProbeBytes];
  for (int32_t n = 0; n < driveCount_; ++n) {
    DriveFile drive(n);
    if (drive.Open(n, /*readOnly=*/true) != 0) continue;
    DriveProbe facts;
    const DriveSpec* spec = source_.GetDrive(n);
    if (const DriveProbe* known = RememberedDriveProbe(n, spec->path)) {
      facts = *known;
    } else {
      if (ProbeDrive(drive, spec->removable, spec->sectorSize, probe, &facts) != 0) continue;
      RememberDriveProbe(n, facts);
    }
    // In use or not: only whether the drive is listed matters here, and a
    // drive that would be initialised has no partitions yet.
    const DiskDecision decision = DecideDisk(facts, true);
    if (decision.action == DiskAction::kLeaveOut) continue;
    const uint64_t bps = static_cast<uint64_t>(facts.bytesPerSector);
    std::vector<PartitionLayoutRecord> layout;
    if (decision.wholeDiskVolume) {
      PartitionLayoutRecord whole;
      whole.startSector = 0;
      whole.sectorCount = facts.totalSectors;
      layout.push_back(whole);
    } else {
      DriveFileDevice device(drive);
      ReadDriveLayout(n, spec->path, device, facts.bytesPerSector, facts.totalSectors, layout,
                      nullptr);
    }
    for (const PartitionLayoutRecord& part : layout) {
      const uint64_t offset = part.startSector * bps;
      const auto place = std::make_pair(static_cast<uint32_t>(n), static_cast<int64_t>(offset));
      auto found = placeIndex.find(place);
      if (found == placeIndex.end()) {
        volumes_.emplace_back();
        volumes_.back().record.diskNumber = place.first;
        volumes_.back().record.startOffset = place.second;
        found = placeIndex.emplace(place, volumes_.size() - 1).first;
      }
      Volume& v = volumes_[found->second];
      if (decision.wholeDiskVolume && ids_[n].block && v.kernelDev == 0) {
        // The drive node itself is the volume's node.
        v.kernelDev = ids_[n].rdev;
        v.record.devicePath = spec->path;
      }
      v.fromTable = true;
      v.record.partitionNumber = static_cast<uint32_t>(part.partitionNumber);
      v.record.length = static_cast<int64_t>(part.sectorCount * bps);
    }
  }
}

// Letters from where each kernel device is mounted, volume paths, order.
std::vector<MountedVolumeRecord> VolumeListBuilder::Finish() {
  std::vector<LetterCandidate> candidates(volumes_.size());
  for (size_t i = 0; i < volumes_.size(); ++i) {
    if (volumes_[i].kernelDev == 0) continue;
    auto it = mountsByDev_.find(volumes_[i].kernelDev);
    if (it == mountsByDev_.end()) continue;
    candidates[i].holdsRoot = haveRoot_ && volumes_[i].kernelDev == rootDev_;
    candidates[i].firstMountIndex = it->second.front();
    for (size_t m : it->second) candidates[i].mountPoints.push_back(mounts_[m].mountPoint);
    if (volumes_[i].record.diskNumber != kNoDiskNumber)
      inUse_.insert(volumes_[i].record.diskNumber);
  }
  const std::vector<LetterChoice> letters = AssignDriveLetters(candidates, LetterRoot());

  for (size_t i = 0; i < volumes_.size(); ++i) {
    MountedVolumeRecord& r = volumes_[i].record;
    r.driveLetter = letters[i].letter;
    r.mountPoint = letters[i].mountPoint;
    if (volumes_[i].kernelDev == 0) r.devicePath.clear();
    std::string path;
    if (r.diskNumber == kNoDiskNumber) {
      path = r.devicePath;
    } else if (ids_[r.diskNumber].block && !r.devicePath.empty()) {
      path = r.devicePath;
    } else {
      path = MakeOffsetVolumePath(source_.GetDrive(static_cast<int32_t>(r.diskNumber))->path,
                                  static_cast<int32_t>(r.diskNumber),
                                  static_cast<uint64_t>(r.startOffset));
    }
    CopyVolumePath(r, path);
  }
  // The drives' volumes first, by disk and offset; then the rest as sysfs
  // names them.
  std::stable_sort(volumes_.begin(), volumes_.end(), [](const Volume& a, const Volume& b) {
    if (a.record.diskNumber != b.record.diskNumber)
      return a.record.diskNumber < b.record.diskNumber;
    if (a.record.diskNumber == kNoDiskNumber) return false;
    return a.record.startOffset < b.record.startOffset;
  });
  std::vector<MountedVolumeRecord> records;
  records.reserve(volumes_.size());
  for (Volume& v : volumes_) records.push_back(std::move(v.record));
  return records;
}

}  // namespace

std::vector<MountedVolumeRecord> BuildVolumeList(std::set<uint32_t>* inUse) {
  return VolumeListBuilder(inUse).Build();
}

}  // namespace zt
