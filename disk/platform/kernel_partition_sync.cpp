/*
 * Brings the kernel's partitions of a block device in line with a wanted list: whatever has no
 * exact match is deleted, then whatever is not there yet is added. The medium-wide calls repeat
 * that work on each device that shows the same table, through ForEachTableDevice. The busy queries
 * change nothing and compare partitions just as the sync does, so asked beforehand with the same
 * list they name the partitions whose removal would be refused. A failed step does not stop the
 * later ones, and the first errno is the one returned.
 */
#include "disk/platform/kernel_partition_sync.h"

#include <fcntl.h>
#include <linux/blkpg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "base/diagnostics.h"
#include "disk/platform/medium_paths.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/sysfs_block.h"

namespace zt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The name is the last component of the sysfs link's target, where the kernel writes '/' as '!':
// "cciss!c0d0" becomes "cciss/c0d0". Empty when the link cannot be read.
std::string DiskNameOf(dev_t dev) {
  char target[PATH_MAX] = {};
  const std::string link = SysfsDirOf(dev);
  ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminating zero, so the returned length decides where the path ends.
  std::string path(target, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) {
    if (c == '!') c = '/';
  }
  return name;
}

// Start and length go to the kernel in bytes, not sectors. A delete is found by its number alone,
// so its spec may leave both at zero. Returns 0 or the errno.
int Blkpg(int fd, int op, const KernelPartitionSpec& p) {
  struct blkpg_partition part {};
  part.start = static_cast<long long>(p.startBytes);
  part.length = static_cast<long long>(p.lengthBytes);
  part.pno = p.number;
  struct blkpg_ioctl_arg arg {};
  arg.op = op;
  arg.datalen = sizeof(part);
  arg.data = &part;
  return ioctl(fd, BLKPG, &arg) == 0 ? 0 : errno;
}

bool IsBlockNode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

// Waits until path is a block node, looking again every few milliseconds,
// for at most seconds.
bool WaitForBlockNode(const std::string& path, int seconds) {
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the limit right when the system time is set during the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  // The node is looked at before the deadline, so even a wait of zero seconds checks once.
  while (!IsBlockNode(path)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// All three values must agree: a partition that keeps its number and start but grew is a different
// one, to be deleted and added again.
bool SameAs(const KernelPartitionSpec& w, const KernelPartition& k) {
  return w.number == k.number && w.startBytes == k.startBytes && w.lengthBytes == k.lengthBytes;
}

// problems may be null; the line then goes to the log only.
void Report(std::vector<std::string>* problems, const std::string& line) {
  Diag("%s", line.c_str());
  if (problems != nullptr) problems->push_back(line);
}

}  // namespace

std::vector<KernelPartitionSpec> KernelSpecsFromLayout(
    const std::vector<PartitionLayoutRecord>& records, int32_t bytesPerSector) {
  std::vector<KernelPartitionSpec> driveSpecs;
  // A nonpositive sector size falls back to 512, so a start at sector 2048 becomes byte 1048576.
  const uint64_t bps = static_cast<uint64_t>(bytesPerSector > 0 ? bytesPerSector : 512);
  for (const PartitionLayoutRecord& r : records) {
    if (r.partitionNumber <= 0 || r.sectorCount == 0) continue;
    KernelPartitionSpec s;
    s.number = r.partitionNumber;
    s.startBytes = r.startSector * bps;
    s.lengthBytes = r.sectorCount * bps;
    driveSpecs.push_back(s);
  }
  return driveSpecs;
}

std::string PartitionNodeName(const std::string& diskName, int32_t number) {
  const bool digit = !diskName.empty() && IsDigit(diskName.back());
  return diskName + (digit ? "p" : "") + std::to_string(number);
}

uint32_t SyncKernelPartitions(int fd, const std::vector<KernelPartitionSpec>& wanted,
                              std::vector<std::string>* problems, int waitTries) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return static_cast<uint32_t>(errno);
  if (!S_ISBLK(st.st_mode)) return ENOTBLK;
  const std::string diskName = DiskNameOf(st.st_rdev);
  uint32_t first = 0;
  // Only the first errno is kept for the result, but each failure gets its own line.
  auto fail = [&](int err, const std::string& what) {
    if (first == 0) first = static_cast<uint32_t>(err);
    Report(problems, "/dev/" + diskName + ": " + what + ": " + std::strerror(err));
  };

  const std::vector<KernelPartition> current = ListKernelPartitions(st.st_rdev);
  std::vector<bool> keep(wanted.size(), false);
  // Deletions all come before the first addition, because the kernel refuses a new partition whose
  // number is taken or whose range overlaps an existing one. If partition 1 grows from 10 to 20
  // MiB, the old one has to go first.
  for (const KernelPartition& k : current) {
    bool same = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (SameAs(wanted[i], k)) {
        // The search goes on after a match, so duplicate entries in wanted are all marked and none
        // is added on top of the existing partition.
        keep[i] = true;
        same = true;
      }
    }
    if (same) continue;
    KernelPartitionSpec gone;
    gone.number = k.number;
    if (int err = Blkpg(fd, BLKPG_DEL_PARTITION, gone))
      fail(err, "cannot remove partition " + std::to_string(k.number));
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (keep[i]) continue;
    if (int err = Blkpg(fd, BLKPG_ADD_PARTITION, wanted[i])) {
      fail(err, "cannot add partition " + std::to_string(wanted[i].number));
      continue;
    }
    const std::string node = "/dev/" + PartitionNodeName(diskName, wanted[i].number);
    // waitTries counts seconds and applies to each partition: three nodes that never appear take
    // 18 seconds at the default of 6. The partition stays added in the kernel even when its node
    // is missing.
    if (!WaitForBlockNode(node, waitTries)) fail(ENOENT, node + " did not appear");
  }
  return first;
}

std::vector<std::string> BusyPartitionsInTheWay(int fd,
                                                const std::vector<KernelPartitionSpec>& wanted) {
  std::vector<std::string> busy;
  struct stat st {};
  // A descriptor that is not a block device gives an empty list, the same answer as when nothing
  // is busy.
  if (fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode)) return busy;
  const std::vector<MountEntry> mounts = ReadMountTable();
  for (const KernelPartition& k : ListKernelPartitions(st.st_rdev)) {
    bool stays = false;
    for (const KernelPartitionSpec& w : wanted) stays = stays || SameAs(w, k);
    if (stays) continue;
    const std::string node = "/dev/" + k.name;
    std::string why;
    for (const MountEntry& m : mounts) {
      // Matching by device number finds the mount whatever device path it was made with.
      if (m.dev == k.dev) {
        why = "mounted at " + m.mountPoint;
        break;
      }
    }
    if (why.empty()) {
      // The kernel grants an exclusive open only when nothing claims the
      // partition (a mount, swap, a device-mapper table, another program).
      const int probe = ::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NONBLOCK);
      if (probe >= 0) {
        ::close(probe);
      } else if (errno == EBUSY) {
        // Other open errors, such as a missing node, do not count as in use.
        why = "in use";
      }
    }
    if (!why.empty()) busy.push_back(node + " (" + why + ")");
  }
  return busy;
}

namespace {

// Runs use on a descriptor of each block device that shows the drive's
// table: driveFd for the drive itself, a read-only open for the others
// (the BLKPG calls need no more). A device that does not open is handed to
// failed with its errno.
template <typename Use, typename Failed>
void ForEachTableDevice(int driveFd, const std::string& drivePath, Use use, Failed failed) {
  for (const MediumPath& p : SameTableBlockPaths(FindMediumPaths(drivePath))) {
    if (p.isDrive) {
      // The caller's descriptor is only borrowed and stays open; those opened below are closed
      // after use.
      use(driveFd);
      continue;
    }
    const int fd = ::open(p.node.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      failed(p.node, errno);
      continue;
    }
    use(fd);
    ::close(fd);
  }
}

}  // namespace

std::vector<std::string> BusyMediumPartitionsInTheWay(
    int driveFd, const std::string& drivePath, const std::vector<KernelPartitionSpec>& wanted) {
  std::vector<std::string> busy;
  // Devices that cannot be opened are passed over here; SyncMediumPartitions reports them.
  ForEachTableDevice(
      driveFd, drivePath,
      [&](int fd) {
        for (std::string& b : BusyPartitionsInTheWay(fd, wanted)) busy.push_back(std::move(b));
      },
      [](const std::string&, int) {});
  return busy;
}

uint32_t SyncMediumPartitions(int driveFd, const std::string& drivePath,
                              const std::vector<KernelPartitionSpec>& wanted,
                              std::vector<std::string>* problems) {
  uint32_t first = 0;
  ForEachTableDevice(
      driveFd, drivePath,
      [&](int fd) {
        const uint32_t rc = SyncKernelPartitions(fd, wanted, problems);
        // A failure on one device does not keep the remaining ones from being synced.
        if (first == 0) first = rc;
      },
      [&](const std::string& node, int err) {
        if (first == 0) first = static_cast<uint32_t>(err);
        Report(problems,
               node + ": cannot be opened to tell the kernel the new table: " + std::strerror(err));
      });
  return first;
}

bool KernelShowsPartition(const std::string& drivePath, int32_t number) {
  struct stat st {};
  // A path that stat cannot examine is answered like an image file.
  if (stat(drivePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return true;
  for (const KernelPartition& k : ListKernelPartitions(st.st_rdev)) {
    // Being listed is not enough: the node may appear in /dev later than the kernel's entry.
    if (k.number == number) return IsBlockNode("/dev/" + k.name);
  }
  return false;
}

uint32_t AnnounceTableChange(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return static_cast<uint32_t>(errno);
  if (!S_ISBLK(st.st_mode)) return 0;
  // A "change" event on the whole disk makes udev probe it and its
  // partitions again; nothing waits for that here.
  const std::string path = SysfsDirOf(st.st_rdev) + "/uevent";
  const int ev = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (ev < 0) return static_cast<uint32_t>(errno);
  static const char kChange[] = "change";
  const ssize_t n = ::write(ev, kChange, sizeof(kChange) - 1);
  // Saved before close, which may overwrite errno.
  const int err = n < 0 ? errno : 0;
  ::close(ev);
  return static_cast<uint32_t>(err);
}

}  // namespace zt
