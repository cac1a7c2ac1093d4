#include "disk/volume_list_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/diagnostics.h"
#include "disk/drive_file.h"
#include "disk/drive_file_device.h"
#include "disk/drive_layout_reader.h"
#include "disk/drive_letters.h"
#include "disk/drive_probe.h"
#include "disk/mount_point_list.h"
#include "disk/platform/kernel_block_table.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/read_ahead.h"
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
  uint64_t fileBytes = 0;  // image file: its size
};

// A volume while the list is being built.
struct Volume {
  MountedVolumeRecord record;
  dev_t kernelDev = 0;  // 0 when no kernel device shows the volume
  bool fromTable = false;
};

// What listing reads of a drive lies at its head (the table, what the
// whole-drive probe looks at) and at the head of each partition (boot
// sector, FSInfo, the FATs and root directory of a small FAT volume, the
// label's sector); a logical partition's extended boot record lies just
// before it, usually one alignment step (1 MiB) or one track (63 sectors)
// back. Announced for all partitions at once, the reads of the table, the
// probes and the space figures that follow find them in the cache.
constexpr uint64_t kVolumeHeadBytes = 128 * 1024;

void ReadAheadDriveHeads(int fd, const std::vector<KernelPartition>& parts) {
  // The drive's own head: its table and what the whole-drive probe reads.
  ReadAhead(fd, 0, kVolumeHeadBytes);
  for (const KernelPartition& part : parts) {
    if (part.number > 4) {
      for (uint64_t back : {uint64_t{2048} * 512, uint64_t{63} * 512}) {
        if (part.startBytes >= back) ReadAhead(fd, part.startBytes - back, 512);
      }
    }
    ReadAhead(fd, part.startBytes, std::min(kVolumeHeadBytes, part.lengthBytes));
  }
}

void CopyVolumePath(MountedVolumeRecord& r, const std::string& path) {
  std::memset(r.volumePath, 0, sizeof(r.volumePath));
  if (path.size() < sizeof(r.volumePath)) std::memcpy(r.volumePath, path.data(), path.size());
}

// Builds the volume list in passes over the kernel's view and the drives'
// own tables. Of the machine's block devices only these are looked at in
// sysfs: the listed block devices, the loop devices bound to a listed image
// and the partitions of both, and the devices something is mounted on (they
// hold letters). Everything else is known only by its line in the kernel's
// block table, so listing one drive costs the same however many other
// devices the machine has.
class VolumeListBuilder {
 public:
  VolumeListBuilder(const std::vector<DriveSpec>& drives, std::set<uint32_t>* inUse)
      : m_drives(drives), m_inUse(*inUse) {}

  std::vector<MountedVolumeRecord> Build() {
    ReadMounts();
    ReadBlockTable();
    IdentifyDrives();
    FindImageLoops();
    AddKernelVolumes();
    AddTableVolumes();
    return Finish();
  }

 private:
  void ReadMounts();
  void ReadBlockTable();
  void IdentifyDrives();
  void FindImageLoops();
  void AddKernelVolumes();
  void AddTableVolumes();
  // The partitions drive n's table lists (one whole-disk volume for a
  // drive without a table); false for a drive that is not listed.
  struct DriveLayout {
    std::vector<PartitionLayoutRecord> parts;
    uint64_t bytesPerSector = 0;
    bool wholeDiskVolume = false;
  };
  bool ReadListedLayout(int32_t n, DriveLayout* out);
  std::vector<MountedVolumeRecord> Finish();

  int32_t ImageDrive(const std::string& file) const;
  // The kernel's name of dev ("sdb1"), empty when the table lacks it.
  std::string NameOf(dev_t dev) const;
  // Adds the kernel's partitions of the whole device dev, which lies at
  // byte offset on drive n, and dev itself when something is mounted on it.
  void AddDeviceVolumes(dev_t dev, int32_t n, uint64_t offset,
                        const std::vector<KernelPartition>& parts, std::vector<Volume>* out);

  struct ImageLoop {
    dev_t dev;
    int32_t drive;
    uint64_t offset;
    std::vector<KernelPartition> parts;
  };

  const std::vector<DriveSpec>& m_drives;
  std::set<uint32_t>& m_inUse;
  int32_t m_driveCount = 0;
  std::vector<MountEntry> m_mounts;
  std::map<dev_t, std::vector<size_t>> m_mountsByDev;
  dev_t m_rootDev = 0;
  bool m_haveRoot = false;
  std::vector<KernelBlockDevice> m_blockTable;
  std::map<dev_t, size_t> m_blockByDev;
  std::vector<DriveIdentity> m_ids;
  std::vector<std::vector<KernelPartition>> m_driveParts;  // block drives' kernel partitions
  std::vector<ImageLoop> m_imageLoops;
  std::vector<Volume> m_volumes;
};

void VolumeListBuilder::ReadMounts() {
  m_mounts = ReadMountTable();
  for (size_t i = 0; i < m_mounts.size(); ++i) {
    m_mountsByDev[m_mounts[i].dev].push_back(i);
    if (m_mounts[i].mountPoint == "/") {
      m_rootDev = m_mounts[i].dev;
      m_haveRoot = true;
    }
  }
}

void VolumeListBuilder::ReadBlockTable() {
  m_blockTable = ReadKernelBlockTable();
  for (size_t i = 0; i < m_blockTable.size(); ++i) m_blockByDev.emplace(m_blockTable[i].dev, i);
}

std::string VolumeListBuilder::NameOf(dev_t dev) const {
  auto it = m_blockByDev.find(dev);
  return it == m_blockByDev.end() ? std::string() : m_blockTable[it->second].name;
}

// sysfs spells a '/' in a device name as '!' (cciss!c0d0).
std::string SysfsName(std::string name) {
  std::replace(name.begin(), name.end(), '/', '!');
  return name;
}

void VolumeListBuilder::IdentifyDrives() {
  m_driveCount = std::min(static_cast<int32_t>(m_drives.size()), kMaxDrives);
  m_ids.assign(static_cast<size_t>(m_driveCount), DriveIdentity());
  m_driveParts.assign(static_cast<size_t>(m_driveCount), {});
  for (int32_t n = 0; n < m_driveCount; ++n) {
    struct stat st {};
    if (stat(m_drives[n].path.c_str(), &st) != 0) continue;
    DriveIdentity& id = m_ids[n];
    id.known = true;
    id.block = S_ISBLK(st.st_mode);
    id.rdev = st.st_rdev;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.fileBytes = static_cast<uint64_t>(st.st_size);
    if (!id.block) continue;
    m_driveParts[n] = ListKernelPartitions(id.rdev);
    // Started now, the reads of every drive's heads run on the devices
    // (each loop device has a worker of its own) while the rest of the
    // list is built.
    DriveFile drive;
    if (drive.Open(m_drives[n], /*readOnly=*/true) == 0)
      ReadAheadDriveHeads(drive.Fd(), m_driveParts[n]);
    if (!m_driveParts[n].empty() || HasHolders(id.rdev)) m_inUse.insert(static_cast<uint32_t>(n));
  }
}

int32_t VolumeListBuilder::ImageDrive(const std::string& file) const {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return -1;
  for (int32_t n = 0; n < m_driveCount; ++n) {
    if (m_ids[n].known && !m_ids[n].block && m_ids[n].dev == st.st_dev && m_ids[n].ino == st.st_ino)
      return n;
  }
  return -1;
}

void VolumeListBuilder::FindImageLoops() {
  // A loop device is never larger than the part of the file it was bound
  // to, so one larger than every listed image belongs to none of them and
  // its binding is not read.
  uint64_t largestImage = 0;
  for (const DriveIdentity& id : m_ids) {
    if (id.known && !id.block) largestImage = std::max(largestImage, id.fileBytes);
  }
  if (largestImage == 0) return;
  for (const KernelBlockDevice& device : m_blockTable) {
    if (!IsWholeLoopName(device.name) || device.sizeBytes > largestImage) continue;
    // The backing file first: the rest of the binding only for a loop
    // device of a listed image.
    std::string backing;
    if (!ReadSysfsString(SysfsBlockDir(device.name) + "/loop/backing_file", &backing)) continue;
    const int32_t n = ImageDrive(backing);
    LoopBinding loop;
    if (n < 0 || !ReadLoopBinding(device.name, &loop)) continue;
    ImageLoop found{loop.dev, n, loop.offsetBytes, ListKernelPartitions(loop.dev)};
    if (!found.parts.empty() || HasHolders(loop.dev) || m_mountsByDev.count(loop.dev) != 0)
      m_inUse.insert(static_cast<uint32_t>(n));
    m_imageLoops.push_back(std::move(found));
  }
}

void VolumeListBuilder::AddDeviceVolumes(dev_t dev, int32_t n, uint64_t offset,
                                         const std::vector<KernelPartition>& parts,
                                         std::vector<Volume>* out) {
  for (const KernelPartition& part : parts) {
    Volume v;
    v.kernelDev = part.dev;
    v.record.devicePath = "/dev/" + part.name;
    v.record.diskNumber = static_cast<uint32_t>(n);
    v.record.startOffset = static_cast<int64_t>(offset + part.startBytes);
    v.record.partitionNumber = static_cast<uint32_t>(part.number);
    v.record.length = static_cast<int64_t>(part.lengthBytes);
    out->push_back(v);
  }
  // A whole device is a volume only when something is mounted on it
  // directly (a superfloppy, a whole-disk file system, a loop device set up
  // over one partition of an image).
  if (m_mountsByDev.count(dev) == 0) return;
  const std::string name = NameOf(dev);
  KernelPartition whole;
  if (name.empty() || !ReadClassBlockDevice(SysfsName(name), &whole)) return;
  Volume v;
  v.kernelDev = dev;
  v.record.devicePath = "/dev/" + name;
  v.record.diskNumber = static_cast<uint32_t>(n);
  v.record.startOffset = static_cast<int64_t>(offset);
  v.record.length = static_cast<int64_t>(whole.lengthBytes);
  out->push_back(v);
}

void VolumeListBuilder::AddKernelVolumes() {
  std::vector<Volume> found;
  for (int32_t n = 0; n < m_driveCount; ++n) {
    if (m_ids[n].known && m_ids[n].block)
      AddDeviceVolumes(m_ids[n].rdev, n, 0, m_driveParts[n], &found);
  }
  for (const ImageLoop& loop : m_imageLoops)
    AddDeviceVolumes(loop.dev, loop.drive, loop.offset, loop.parts, &found);
  // The other mounted block devices hold letters too; they lie on no
  // listed drive.
  std::set<dev_t> seen;
  for (const Volume& v : found) seen.insert(v.kernelDev);
  for (const auto& [dev, mounts] : m_mountsByDev) {
    if (seen.count(dev) != 0) continue;
    const std::string name = NameOf(dev);
    KernelPartition device;
    if (name.empty() || !ReadClassBlockDevice(SysfsName(name), &device)) continue;
    Volume v;
    v.kernelDev = dev;
    v.record.devicePath = "/dev/" + name;
    v.record.diskNumber = kNoDiskNumber;
    v.record.startOffset = static_cast<int64_t>(device.startBytes);
    v.record.partitionNumber = static_cast<uint32_t>(device.number);
    v.record.length = static_cast<int64_t>(device.lengthBytes);
    found.push_back(v);
  }
  // In the kernel's name order, as sysfs lists them: where two devices show
  // one volume (two loop devices of one image), the first name gives it.
  std::stable_sort(found.begin(), found.end(), [](const Volume& a, const Volume& b) {
    return a.record.devicePath < b.record.devicePath;
  });
  m_volumes = std::move(found);
}

// Every partition of a listable drive is a volume, whether or not the
// kernel shows it; kernel volumes at the same place are the same volume.
bool VolumeListBuilder::ReadListedLayout(int32_t n, DriveLayout* out) {
  const DriveSpec* driveSpec = &m_drives[n];
  DriveFile drive;
  if (drive.Open(*driveSpec, /*readOnly=*/true) != 0) return false;
  DriveProbe facts;
  if (const DriveProbe* known = RememberedDriveProbe(n, driveSpec->path)) {
    facts = *known;
  } else {
    uint8_t probe[kProbeBytes];
    if (ProbeDrive(drive, driveSpec->removable, driveSpec->sectorSize, probe, &facts) != 0)
      return false;
    RememberDriveProbe(n, facts);
  }
  // In use or not: only whether the drive is listed matters here, and a
  // drive that would be initialised has no partitions yet.
  const DiskDecision decision = DecideDisk(facts, true);
  if (decision.action == DiskAction::kLeaveOut) return false;
  out->bytesPerSector = static_cast<uint64_t>(facts.bytesPerSector);
  out->wholeDiskVolume = decision.wholeDiskVolume;
  if (decision.wholeDiskVolume) {
    PartitionLayoutRecord whole;
    whole.startSector = 0;
    whole.sectorCount = facts.totalSectors;
    out->parts.push_back(whole);
  } else {
    DriveFileDevice device(drive);
    ReadDriveLayout(n, driveSpec->path, device, facts.bytesPerSector, facts.totalSectors,
                    out->parts, nullptr);
  }
  return true;
}

void VolumeListBuilder::AddTableVolumes() {
  // Indices, not pointers: this pass appends to m_volumes.
  std::map<std::pair<uint32_t, int64_t>, size_t> placeIndex;
  for (size_t i = 0; i < m_volumes.size(); ++i)
    placeIndex.emplace(
        std::make_pair(m_volumes[i].record.diskNumber, m_volumes[i].record.startOffset), i);
  // Every table is read first, so that the volumes are made in one block
  // of the size they need rather than in copies of a growing one.
  std::vector<DriveLayout> drives(static_cast<size_t>(std::max(m_driveCount, 0)));
  std::vector<bool> listed(drives.size(), false);
  size_t parts = 0;
  for (int32_t n = 0; n < m_driveCount; ++n) {
    listed[static_cast<size_t>(n)] = ReadListedLayout(n, &drives[static_cast<size_t>(n)]);
    if (listed[static_cast<size_t>(n)]) parts += drives[static_cast<size_t>(n)].parts.size();
  }
  m_volumes.reserve(m_volumes.size() + parts);
  for (int32_t n = 0; n < m_driveCount; ++n) {
    if (!listed[static_cast<size_t>(n)]) continue;
    const DriveLayout& drive = drives[static_cast<size_t>(n)];
    const std::vector<PartitionLayoutRecord>& layout = drive.parts;
    const uint64_t bps = drive.bytesPerSector;
    const DriveSpec* driveSpec = &m_drives[n];
    for (const PartitionLayoutRecord& part : layout) {
      const uint64_t offset = part.startSector * bps;
      const auto place = std::make_pair(static_cast<uint32_t>(n), static_cast<int64_t>(offset));
      auto found = placeIndex.find(place);
      if (found == placeIndex.end()) {
        m_volumes.emplace_back();
        m_volumes.back().record.diskNumber = place.first;
        m_volumes.back().record.startOffset = place.second;
        found = placeIndex.emplace(place, m_volumes.size() - 1).first;
      }
      Volume& v = m_volumes[found->second];
      if (drive.wholeDiskVolume && m_ids[n].block && v.kernelDev == 0) {
        // The drive node itself is the volume's node.
        v.kernelDev = m_ids[n].rdev;
        v.record.devicePath = driveSpec->path;
      }
      v.fromTable = true;
      v.record.partitionNumber = static_cast<uint32_t>(part.partitionNumber);
      v.record.length = static_cast<int64_t>(part.sectorCount * bps);
    }
  }
}

// Letters from where each kernel device is mounted, volume paths, order.
std::vector<MountedVolumeRecord> VolumeListBuilder::Finish() {
  std::vector<LetterCandidate> candidates(m_volumes.size());
  for (size_t i = 0; i < m_volumes.size(); ++i) {
    if (m_volumes[i].kernelDev == 0) continue;
    auto it = m_mountsByDev.find(m_volumes[i].kernelDev);
    if (it == m_mountsByDev.end()) continue;
    candidates[i].holdsRoot = m_haveRoot && m_volumes[i].kernelDev == m_rootDev;
    candidates[i].firstMountIndex = it->second.front();
    for (size_t m : it->second) candidates[i].mountPoints.push_back(m_mounts[m].mountPoint);
    if (m_volumes[i].record.diskNumber != kNoDiskNumber)
      m_inUse.insert(m_volumes[i].record.diskNumber);
  }
  const std::vector<LetterChoice> letters = AssignDriveLetters(candidates, LetterRoot());

  for (size_t i = 0; i < m_volumes.size(); ++i) {
    MountedVolumeRecord& r = m_volumes[i].record;
    r.driveLetter = letters[i].letter;
    r.mountPoint = letters[i].mountPoint;
    if (m_volumes[i].kernelDev == 0) r.devicePath.clear();
    std::string path;
    if (r.diskNumber == kNoDiskNumber || (m_ids[r.diskNumber].block && !r.devicePath.empty())) {
      path = r.devicePath;
    } else {
      path = MakeOffsetVolumePath(m_drives[r.diskNumber].path, static_cast<int32_t>(r.diskNumber),
                                  static_cast<uint64_t>(r.startOffset));
    }
    CopyVolumePath(r, path);
  }
  // The drives' volumes first, by disk and offset; then the rest as sysfs
  // names them. The order is worked out on indices: a record is large, and
  // each moves once, into its place.
  std::vector<size_t> order(m_volumes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t ia, size_t ib) {
    const MountedVolumeRecord& a = m_volumes[ia].record;
    const MountedVolumeRecord& b = m_volumes[ib].record;
    if (a.diskNumber != b.diskNumber) return a.diskNumber < b.diskNumber;
    if (a.diskNumber == kNoDiskNumber) return false;
    return a.startOffset < b.startOffset;
  });
  std::vector<MountedVolumeRecord> records;
  records.reserve(m_volumes.size());
  for (size_t i : order) records.push_back(std::move(m_volumes[i].record));
  return records;
}

}  // namespace

std::vector<MountedVolumeRecord> BuildVolumeList(const std::vector<DriveSpec>& drives,
                                                 std::set<uint32_t>* inUse) {
  return VolumeListBuilder(drives, inUse).Build();
}

}  // namespace zt
