#include "disk/platform/medium_paths.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <compare>
#include <cstring>
#include <map>

#include "disk/platform/sysfs_block.h"

namespace zt {
namespace {

// Loop devices stacked deeper than this are not followed further up.
constexpr int kMaxLoopDepth = 8;
constexpr char kDeletedSuffix[] = " (deleted)";

// What a path is, whatever it is called: a block device by its number, a
// file by its file system and inode. The order of these is the lock order.
struct Identity {
  int kind = 0;  // 0: block device, 1: file
  uint64_t a = 0;
  uint64_t b = 0;
  auto operator<=>(const Identity&) const = default;
};

Identity BlockIdentity(dev_t dev) { return {0, static_cast<uint64_t>(dev), 0}; }

Identity FileIdentity(const struct stat& st) {
  return {1, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

struct LoopFact {
  dev_t dev = 0;
  std::string node;
  Identity backing;
  uint64_t backingStart = 0;  // a partition backing: its start on its disk
  std::string backingPath;    // empty when the backing cannot be named
  uint64_t offsetBytes = 0;
};

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The backing of a loop device as the device itself reports it; used when
// sysfs names no file that still exists.
bool BackingByStatus(const std::string& node, Identity* out) {
  const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  loop_info64 info;
  std::memset(&info, 0, sizeof info);
  const bool ok = ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
  ::close(fd);
  if (!ok) return false;
  *out = {1, info.lo_device, info.lo_inode};
  return true;
}

std::vector<LoopFact> ReadLoopFacts() {
  std::vector<LoopFact> facts;
  for (const LoopBinding& b : ListLoopBindings()) {
    LoopFact f;
    f.dev = b.dev;
    f.node = DeviceNodeOf(b.dev);
    if (f.node.empty()) f.node = "/dev/" + b.name;
    f.offsetBytes = b.offsetBytes;
    struct stat st {};
    if (!EndsWith(b.backingFile, kDeletedSuffix) && stat(b.backingFile.c_str(), &st) == 0) {
      f.backingPath = b.backingFile;
      if (S_ISBLK(st.st_mode)) {
        // A loop device over a partition shows part of the partition's disk.
        const dev_t whole = WholeDiskOf(st.st_rdev);
        if (whole != 0 && ReadPartitionStart(st.st_rdev, &f.backingStart)) {
          f.backing = BlockIdentity(whole);
        } else {
          f.backing = BlockIdentity(st.st_rdev);
        }
      } else {
        f.backing = FileIdentity(st);
      }
    } else if (!BackingByStatus(f.node, &f.backing)) {
      continue;
    }
    facts.push_back(std::move(f));
  }
  return facts;
}

const LoopFact* LoopWithDevice(const std::vector<LoopFact>& loops, const Identity& id) {
  if (id.kind != 0) return nullptr;
  for (const LoopFact& f : loops) {
    if (static_cast<uint64_t>(f.dev) == id.a) return &f;
  }
  return nullptr;
}

}  // namespace

std::vector<MediumPath> FindMediumPaths(const std::string& drivePath) {
  MediumPath drive;
  drive.node = drivePath;
  drive.isDrive = true;
  struct stat st {};
  if (stat(drivePath.c_str(), &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)))
    return {drive};
  drive.isBlockDevice = S_ISBLK(st.st_mode);
  drive.device = drive.isBlockDevice ? st.st_rdev : 0;
  const Identity driveId = drive.isBlockDevice ? BlockIdentity(st.st_rdev) : FileIdentity(st);
  const std::vector<LoopFact> loops = ReadLoopFacts();

  // A partition named as the drive is part of its disk: the walk starts
  // from the disk, and the partition joins the medium at its start.
  const dev_t wholeOfDrive = drive.isBlockDevice ? WholeDiskOf(st.st_rdev) : 0;
  uint64_t partitionStart = 0;
  const bool driveIsPartition = wholeOfDrive != 0 && wholeOfDrive != st.st_rdev &&
                                ReadPartitionStart(st.st_rdev, &partitionStart);

  // Up from the drive to the root: the file or disk that is no loop device.
  Identity root = driveIsPartition ? BlockIdentity(wholeOfDrive) : driveId;
  std::string rootNode = driveIsPartition ? DeviceNodeOf(wholeOfDrive) : drivePath;
  for (int depth = 0; depth < kMaxLoopDepth; ++depth) {
    const LoopFact* f = LoopWithDevice(loops, root);
    if (f == nullptr) break;
    root = f->backing;
    rootNode = f->backingPath;
    if (root.kind == 0) {
      const std::string node = DeviceNodeOf(static_cast<dev_t>(root.a));
      if (!node.empty()) rootNode = node;
    }
  }

  // Down from the root: every loop device over a member is a member.
  std::map<Identity, MediumPath> members;
  MediumPath& base = members[root];
  base.node = root == driveId ? drivePath : rootNode;
  base.isBlockDevice = root.kind == 0;
  base.device = base.isBlockDevice ? static_cast<dev_t>(root.a) : 0;
  for (bool grew = true; grew;) {
    grew = false;
    for (const LoopFact& f : loops) {
      const Identity id = BlockIdentity(f.dev);
      if (members.count(id) != 0) continue;
      const auto under = members.find(f.backing);
      if (under == members.end()) continue;
      MediumPath p;
      p.node = f.node;
      p.isBlockDevice = true;
      p.device = f.dev;
      p.offsetBytes = under->second.offsetBytes + f.backingStart + f.offsetBytes;
      members.emplace(id, std::move(p));
      grew = true;
    }
  }
  if (driveIsPartition) {
    const auto disk = members.find(BlockIdentity(wholeOfDrive));
    if (disk == members.end()) return {drive};
    MediumPath p = drive;
    p.offsetBytes = disk->second.offsetBytes + partitionStart;
    members.emplace(driveId, std::move(p));
  }
  const auto self = members.find(driveId);
  if (self == members.end()) return {drive};  // the sysfs view changed under the walk
  self->second.node = drivePath;
  self->second.isDrive = true;

  std::vector<MediumPath> paths;
  paths.reserve(members.size());
  for (auto& [id, p] : members) paths.push_back(std::move(p));
  return paths;
}

std::vector<MediumPath> SameTableBlockPaths(const std::vector<MediumPath>& medium) {
  std::vector<MediumPath> same;
  const MediumPath* drive = nullptr;
  for (const MediumPath& p : medium) {
    if (p.isDrive) drive = &p;
  }
  if (drive == nullptr) return same;
  if (drive->isBlockDevice) same.push_back(*drive);
  for (const MediumPath& p : medium) {
    if (!p.isDrive && p.isBlockDevice && p.offsetBytes == drive->offsetBytes) same.push_back(p);
  }
  return same;
}

}  // namespace zt
