#include "disk/mount_point_list.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
#include "disk/mount_table.h"
#include "disk/sysfs_block.h"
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

std::vector<std::string> SysClassBlockNames() {
  std::vector<std::string> names;
  if (DIR* d = opendir("/sys/class/block")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ParseDev(const std::string& text, dev_t* out) {
  unsigned maj = 0, min = 0;
  if (std::sscanf(text.c_str(), "%u:%u", &maj, &min) != 2) return false;
  *out = makedev(maj, min);
  return true;
}

void CopyVolumePath(MountedVolumeRecord& r, const std::string& path) {
  std::memset(r.volumePath, 0, sizeof(r.volumePath));
  if (path.size() < sizeof(r.volumePath)) std::memcpy(r.volumePath, path.data(), path.size());
}

}  // namespace

MountPointList& MountPointList::Instance() {
  static MountPointList list;
  return list;
}

void MountPointList::Refresh() {
  records_.clear();
  byPlace_.clear();
  inUse_.clear();
  ResetVolumeProbeCache();

  const std::vector<MountEntry> mounts = ReadMountTable();
  std::map<dev_t, std::vector<size_t>> mountsByDev;
  dev_t rootDev = 0;
  bool haveRoot = false;
  for (size_t i = 0; i < mounts.size(); ++i) {
    mountsByDev[mounts[i].dev].push_back(i);
    if (mounts[i].mountPoint == "/") {
      rootDev = mounts[i].dev;
      haveRoot = true;
    }
  }

  DiskSource& source = DiskSource::Instance();
  const int32_t driveCount = std::min(source.GetDriveCount(), kMaxDrives);
  std::vector<DriveIdentity> ids(static_cast<size_t>(driveCount));
  for (int32_t n = 0; n < driveCount; ++n) {
    struct stat st {};
    if (stat(source.GetDrive(n)->path.c_str(), &st) != 0) continue;
    DriveIdentity& id = ids[n];
    id.known = true;
    id.block = S_ISBLK(st.st_mode);
    id.rdev = st.st_rdev;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  auto blockDrive = [&](dev_t rdev) -> int32_t {
    for (int32_t n = 0; n < driveCount; ++n) {
      if (ids[n].known && ids[n].block && ids[n].rdev == rdev) return n;
    }
    return -1;
  };
  auto imageDrive = [&](const std::string& file) -> int32_t {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return -1;
    for (int32_t n = 0; n < driveCount; ++n) {
      if (ids[n].known && !ids[n].block && ids[n].dev == st.st_dev && ids[n].ino == st.st_ino)
        return n;
    }
    return -1;
  };

  // Loop devices bound to images of the source, by the loop device number.
  struct LoopOfImage {
    int32_t drive;
    uint64_t offset;
  };
  std::map<dev_t, LoopOfImage> imageLoops;
  for (const LoopBinding& loop : ListLoopBindings()) {
    const int32_t n = imageDrive(loop.backingFile);
    if (n < 0) continue;
    imageLoops[loop.dev] = {n, loop.offsetBytes};
    if (HasHolders(loop.dev) || !ListKernelPartitions(loop.dev).empty() ||
        mountsByDev.count(loop.dev) != 0)
      inUse_.insert(static_cast<uint32_t>(n));
  }
  // Where a kernel device (whole or partition at partStart) lies on a drive.
  auto place = [&](dev_t whole, uint64_t partStart) {
    Placement p;
    p.offset = partStart;
    const int32_t n = blockDrive(whole);
    if (n >= 0) {
      p.diskNumber = static_cast<uint32_t>(n);
      return p;
    }
    auto it = imageLoops.find(whole);
    if (it != imageLoops.end()) {
      p.diskNumber = static_cast<uint32_t>(it->second.drive);
      p.offset = it->second.offset + partStart;
    }
    return p;
  };

  std::vector<Volume> volumes;
  for (const std::string& name : SysClassBlockNames()) {
    const std::string dir = "/sys/class/block/" + name;
    std::string devText;
    dev_t dev = 0;
    if (!ReadSysfsString(dir + "/dev", &devText) || !ParseDev(devText, &dev)) continue;
    uint64_t number = 0, start = 0, size = 0;
    ReadSysfsNumber(dir + "/size", &size);
    Volume v;
    v.kernelDev = dev;
    v.record.devicePath = "/dev/" + name;
    if (ReadSysfsNumber(dir + "/partition", &number)) {
      ReadSysfsNumber(dir + "/start", &start);
      const Placement p = place(WholeDiskOf(dev), start * 512);
      v.record.diskNumber = p.diskNumber;
      v.record.startOffset = static_cast<int64_t>(p.offset);
      v.record.partitionNumber = static_cast<uint32_t>(number);
    } else {
      // A whole device is a volume only when something is mounted on it
      // directly (a superfloppy, a whole-disk file system, a loop device
      // set up over one partition of an image).
      if (mountsByDev.count(dev) == 0) continue;
      const Placement p = place(dev, 0);
      v.record.diskNumber = p.diskNumber;
      v.record.startOffset = static_cast<int64_t>(p.offset);
    }
    v.record.length = static_cast<int64_t>(size * 512);
    volumes.push_back(v);
  }
  for (int32_t n = 0; n < driveCount; ++n) {
    if (!ids[n].known || !ids[n].block) continue;
    if (HasHolders(ids[n].rdev) || !ListKernelPartitions(ids[n].rdev).empty())
      inUse_.insert(static_cast<uint32_t>(n));
  }

  // The drives' own tables: every partition of a listable drive is a volume,
  // whether or not the kernel shows it.
  // Indices, not pointers: the table pass appends to volumes.
  std::map<std::pair<uint32_t, int64_t>, size_t> placeIndex;
  for (size_t i = 0; i < volumes.size(); ++i)
    placeIndex.emplace(std::make_pair(volumes[i].record.diskNumber, volumes[i].record.startOffset),
                       i);
  uint8_t probe[kProbeBytes];
  for (int32_t n = 0; n < driveCount; ++n) {
    DriveFile drive(n);
    if (drive.Open(n, /*readOnly=*/true) != 0) continue;
    DriveProbe facts;
    const DriveSpec* spec = source.GetDrive(n);
    if (const DriveProbe* known = RememberedDriveProbe(n, spec->path)) {
      facts = *known;
    } else {
      if (ProbeDrive(drive, spec->removable, spec->sectorSize, probe, &facts) != 0) continue;
      RememberDriveProbe(n, facts);
    }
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
        volumes.emplace_back();
        volumes.back().record.diskNumber = place.first;
        volumes.back().record.startOffset = place.second;
        found = placeIndex.emplace(place, volumes.size() - 1).first;
      }
      Volume* v = &volumes[found->second];
      if (decision.wholeDiskVolume && ids[n].block && v->kernelDev == 0) {
        // The drive node itself is the volume's node.
        v->kernelDev = ids[n].rdev;
        v->record.devicePath = spec->path;
      }
      v->fromTable = true;
      v->record.partitionNumber = static_cast<uint32_t>(part.partitionNumber);
      v->record.length = static_cast<int64_t>(part.sectorCount * bps);
    }
  }

  // Letters, from where each kernel device is mounted.
  std::vector<LetterCandidate> candidates(volumes.size());
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (volumes[i].kernelDev == 0) continue;
    auto it = mountsByDev.find(volumes[i].kernelDev);
    if (it == mountsByDev.end()) continue;
    candidates[i].holdsRoot = haveRoot && volumes[i].kernelDev == rootDev;
    candidates[i].firstMountIndex = it->second.front();
    for (size_t m : it->second) candidates[i].mountPoints.push_back(mounts[m].mountPoint);
    if (volumes[i].record.diskNumber != kNoDiskNumber) inUse_.insert(volumes[i].record.diskNumber);
  }
  const std::vector<LetterChoice> letters = AssignDriveLetters(candidates, LetterRoot());

  for (size_t i = 0; i < volumes.size(); ++i) {
    MountedVolumeRecord& r = volumes[i].record;
    r.driveLetter = letters[i].letter;
    r.mountPoint = letters[i].mountPoint;
    if (volumes[i].kernelDev == 0) r.devicePath.clear();
    std::string path;
    if (r.diskNumber == kNoDiskNumber) {
      path = r.devicePath;
    } else {
      const DriveIdentity& id = ids[r.diskNumber];
      if (id.block && !r.devicePath.empty()) {
        path = r.devicePath;
      } else {
        path = MakeOffsetVolumePath(source.GetDrive(static_cast<int32_t>(r.diskNumber))->path,
                                    static_cast<int32_t>(r.diskNumber),
                                    static_cast<uint64_t>(r.startOffset));
      }
    }
    CopyVolumePath(r, path);
  }
  // The drives' volumes first, by disk and offset; then the rest as sysfs
  // names them.
  std::stable_sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
    if (a.record.diskNumber != b.record.diskNumber)
      return a.record.diskNumber < b.record.diskNumber;
    if (a.record.diskNumber == kNoDiskNumber) return false;
    return a.record.startOffset < b.record.startOffset;
  });
  for (Volume& v : volumes) records_.push_back(std::move(v.record));
  BuildIndex();
  Diag("mount points: %zu volumes", records_.size());
}

void MountPointList::SetRecordsForTest(std::vector<MountedVolumeRecord> records) {
  records_ = std::move(records);
  BuildIndex();
}

void MountPointList::BuildIndex() {
  byPlace_.clear();
  for (size_t i = 0; i < records_.size(); ++i)
    byPlace_.emplace(std::make_pair(records_[i].diskNumber, records_[i].startOffset), i);
}

const MountedVolumeRecord* MountPointList::FindRecord(uint32_t diskNumber,
                                                      int64_t byteOffset) const {
  auto it = byPlace_.find(std::make_pair(diskNumber, byteOffset));
  return it == byPlace_.end() ? nullptr : &records_[it->second];
}

char MountPointList::FindDriveLetter(uint32_t diskNumber, int64_t byteOffset) const {
  const MountedVolumeRecord* r = FindRecord(diskNumber, byteOffset);
  return r != nullptr ? r->driveLetter : '*';
}

void MountPointList::FindVolumePath(uint32_t diskNumber, int64_t byteOffset, char out[128]) const {
  const MountedVolumeRecord* r = FindRecord(diskNumber, byteOffset);
  if (r == nullptr) return;
  std::memcpy(out, r->volumePath, 127);
  out[127] = '\0';
}

int32_t MountPointList::HasVolumeAfter(uint32_t diskNumber, int64_t byteOffset) const {
  for (const MountedVolumeRecord& r : records_) {
    if (r.diskNumber == diskNumber && r.startOffset > byteOffset) return 1;
  }
  return 0;
}

const MountedVolumeRecord* MountPointList::FindByVolumePath(const std::string& volumePath) const {
  for (const MountedVolumeRecord& r : records_) {
    if (volumePath == r.volumePath) return &r;
  }
  return nullptr;
}

const MountedVolumeRecord* MountPointList::FindByLetter(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter == '*' || letter == 0) return nullptr;
  for (const MountedVolumeRecord& r : records_) {
    if (r.driveLetter == letter) return &r;
  }
  return nullptr;
}

std::string LetterRoot() {
  const char* v = std::getenv("DISKFORMATTER_LETTER_ROOT");
  if (v != nullptr && *v != '\0') return v;
  return "/media/diskformatter";
}

int32_t ListFreeDriveLetters(std::vector<char>& out) {
  // C belongs to the running system even when / lies on no listed volume.
  std::string held = "C";
  for (const MountedVolumeRecord& r : MountPointList::Instance().Records()) {
    if (r.driveLetter != '*' && r.driveLetter != 0) held.push_back(r.driveLetter);
  }
  const std::vector<char> free = FreeLettersExcept(held);
  out.insert(out.end(), free.begin(), free.end());
  return 0;
}

}  // namespace zt
