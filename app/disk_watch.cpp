/*
 * Gathers three sources of change (block device events, named image files, the mount table) behind
 * descriptors the caller polls. A ready descriptor goes to Read, which drains it and says whether
 * the list is out of date; after the reload, Rearm rebuilds what the filter and the image watch
 * compare against. The filter keeps state between these calls, so events are passed through it
 * even when their result is dropped.
 */
#include "app/disk_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "base/diagnostics.h"
#include "disk/disk_source.h"
#include "disk/platform/kernel_block_table.h"
#include "disk/platform/medium_paths.h"
#include "disk/platform/real_path.h"
#include "partition/disk_manager.h"

namespace zt {

std::optional<std::vector<std::string>> NamedDrivePaths() {
  const DiskSource& source = DiskManager::Source();
  if (!source.NamesDrives()) return std::nullopt;
  std::vector<std::string> paths;
  for (const DriveSpec& drive : source.Drives()) paths.push_back(drive.path);
  return paths;
}

DiskWatch::DiskWatch(std::optional<std::vector<std::string>> namedDrives)
    : m_named(std::move(namedDrives)) {
  m_monitor.Open(BlockEventSource());
  // Exists only for named drives, hence the null checks wherever it is used.
  if (m_named) m_images = std::make_unique<ImageWatch>();
  m_mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  ReadMountTable();
  Rearm();
}

DiskWatch::~DiskWatch() {
  if (m_mounts >= 0) close(m_mounts);
}

void DiskWatch::ReadMountTable() {
  // The kernel reports a changed table until it has been read again.
  if (m_mounts < 0) return;
  char buffer[4096];
  // The descriptor stays open for the object's whole life, so each pass has to start again at the
  // top. The text itself is thrown away.
  lseek(m_mounts, 0, SEEK_SET);
  while (read(m_mounts, buffer, sizeof buffer) > 0) {
  }
}

std::vector<pollfd> DiskWatch::Fds() const {
  std::vector<pollfd> fds;
  if (m_monitor.Fd() >= 0) fds.push_back(pollfd{m_monitor.Fd(), POLLIN, 0});
  if (m_images != nullptr && m_images->Fd() >= 0) fds.push_back(pollfd{m_images->Fd(), POLLIN, 0});
  // The mount table is always readable; a change shows as POLLPRI.
  if (m_mounts >= 0) fds.push_back(pollfd{m_mounts, POLLPRI, 0});
  return fds;
}

bool DiskWatch::Read(int fd) {
  bool counts = false;
  if (fd == m_monitor.Fd()) {
    for (const BlockDeviceEvent& e : m_monitor.ReadPending()) {
      // Called for every event, even after one has counted, because it also updates the sizes and
      // loop bindings the filter remembers.
      const bool c = m_filter.Counts(e);
      Diag("disk watch: %s %s%s", e.action.c_str(), e.sysName.c_str(), c ? "" : " (ignored)");
      counts = counts || c;
    }
  }
  if (m_images != nullptr && fd == m_images->Fd() && m_images->ReadPending()) {
    Diag("disk watch: an image changed");
    counts = true;
  }
  // Without the second test a missing mount table (-1) would match an fd of -1.
  if (fd == m_mounts && fd >= 0) {
    ReadMountTable();
    Diag("disk watch: the mount table changed");
    counts = true;
  }
  return counts;
}

void DiskWatch::Discard() {
  // The filter still learns the sizes, so the next change is measured
  // against what the reload showed.
  for (const BlockDeviceEvent& e : m_monitor.ReadPending()) m_filter.Counts(e);
  if (m_images != nullptr) m_images->ReadPending();
  ReadMountTable();
}

void DiskWatch::Rearm() {
  const std::vector<KernelBlockDevice> table = ReadKernelBlockTable();
  std::map<dev_t, const KernelBlockDevice*> byDevice;
  // The pointers refer into table, which stays unchanged until Rearm returns.
  for (const KernelBlockDevice& d : table) byDevice[d.dev] = &d;
  // A device the kernel table lacks gets an empty name and size 0. The filter then stores no name
  // for it, and a later "change" with a known size other than 0 counts.
  auto watched = [&](dev_t dev) {
    WatchedBlockDevice w;
    w.device = dev;
    const auto found = byDevice.find(dev);
    if (found != byDevice.end()) {
      w.name = found->second->name;
      w.sizeBytes = found->second->sizeBytes;
    }
    return w;
  };
  if (!m_named) {
    m_filter.WatchMachine();
    for (const KernelBlockDevice& d : table) m_filter.Know(watched(d.dev), false);
    return;
  }
  std::vector<WatchedBlockDevice> devices;
  std::vector<std::string> images;
  std::vector<std::string> imagePaths;
  for (const std::string& path : *m_named) {
    struct stat st {};
    // A path that cannot be read by stat is treated as an image, so a named file that is missing
    // for now is still passed to the image watch.
    if (stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
      devices.push_back(watched(st.st_rdev));
      continue;
    }
    imagePaths.push_back(path);
    // The filter compares these with the backing file of a loop device event, so links are
    // resolved; a path that does not resolve is used as given.
    images.push_back(RealPath(path).value_or(path));
  }
  // Must come before the Know calls below: the filter starts in machine mode, where Know records a
  // size but does not add the device to the watched disks.
  m_filter.WatchNamed(devices, images);
  // The loop devices bound to a named image now (and to those).
  for (const std::string& image : imagePaths) {
    for (const MediumPath& p : FindMediumPaths(image)) {
      if (p.isBlockDevice) m_filter.Know(watched(p.device), true);
    }
  }
  // The same for named block devices: the block devices found for their medium are watched as
  // well.
  for (const std::string& path : *m_named) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
      for (const MediumPath& p : FindMediumPaths(path)) {
        if (p.isBlockDevice) m_filter.Know(watched(p.device), true);
      }
    }
  }
  if (m_images != nullptr) m_images->Watch(imagePaths);
}

}  // namespace zt
