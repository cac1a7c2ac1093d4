#include "disk/platform/busy_over_range.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "disk/platform/medium_paths.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/sysfs_block.h"

namespace zt {

namespace {

// sysfs gives a block device's size in 512-byte units, whatever its sectors.
constexpr uint64_t kSysfsSizeUnit = 512;

}  // namespace

std::vector<std::string> BusyDevicesOverRange(const std::string& drivePath, uint64_t firstByte,
                                              uint64_t lastByte, const std::vector<dev_t>& own) {
  std::vector<std::string> busy;
  if (lastByte < firstByte) return busy;
  const std::vector<MediumPath> medium = FindMediumPaths(drivePath);
  uint64_t driveOffset = 0;
  for (const MediumPath& p : medium) {
    if (p.isDrive) driveOffset = p.offsetBytes;
  }
  const uint64_t first = driveOffset + firstByte;
  const uint64_t last = driveOffset + lastByte;
  const std::vector<MountEntry> mounts = ReadMountTable();

  // start and length on the medium's root; probe: whether an exclusive open
  // tells if something claims it.
  auto check = [&](dev_t dev, const std::string& node, uint64_t start, uint64_t length,
                   bool probe) {
    if (length == 0 || start > last || start + length - 1 < first) return;
    if (std::find(own.begin(), own.end(), dev) != own.end()) return;
    for (const MountEntry& m : mounts) {
      if (m.dev == dev) {
        busy.push_back(node + " (mounted at " + m.mountPoint + ")");
        return;
      }
    }
    if (!probe || node.empty()) return;
    const int fd = ::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno == EBUSY) {
      busy.push_back(node + " (in use)");
    }
  };

  for (const MediumPath& p : medium) {
    if (!p.isBlockDevice) continue;
    const std::vector<KernelPartition> parts = ListKernelPartitions(p.device);
    for (const KernelPartition& k : parts) {
      check(k.dev, "/dev/" + k.name, p.offsetBytes + k.startBytes, k.lengthBytes, true);
    }
    if (p.isDrive) continue;
    uint64_t units = 0;
    if (!ReadSysfsNumber(SysfsDirOf(p.device) + "/size", &units)) continue;
    // A claim on one of its partitions makes the whole device refuse an
    // exclusive open too, so only a device without partitions is probed.
    check(p.device, p.node, p.offsetBytes, units * kSysfsSizeUnit, parts.empty());
  }
  return busy;
}

}  // namespace zt
