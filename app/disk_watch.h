// What the window watches to keep its disk list live. With the machine's
// disks listed: the block devices of the machine (BlockDeviceMonitor).
// With the drives named (--disk, DISKFORMATTER_DISKS): the named image
// files (ImageWatch) and, through the same monitor, the named block
// devices and the loop devices bound to a named image, which are the same
// medium. The mount table is watched too: a volume mounted or unmounted
// elsewhere changes its letter and figures. Which events count is BlockEventFilter's choice; when
// the list reloads is the window's (ReloadDebounce).
#pragma once

#include <poll.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/block_event_filter.h"
#include "disk/platform/block_device_monitor.h"
#include "disk/platform/image_watch.h"

namespace zt {

// The paths of the named drives, in disk number order; nullopt when the
// machine's disks are listed.
std::optional<std::vector<std::string>> NamedDrivePaths();

class DiskWatch {
 public:
  // Opens the monitor on the source BlockEventSource picks and, for named
  // drives, the image watch; then arms both as for a fresh list.
  explicit DiskWatch(std::optional<std::vector<std::string>> namedDrives);
  ~DiskWatch();
  DiskWatch(const DiskWatch&) = delete;
  DiskWatch& operator=(const DiskWatch&) = delete;

  // The descriptors to wait for, each with its poll events (missing ones
  // are left out).
  std::vector<pollfd> Fds() const;
  // Reads what waits on fd; whether a change the list shows was among it.
  bool Read(int fd);
  // After a reload: the images, loop bindings and sizes as they are now.
  void Rearm();
  // Reads and drops what waits now: the window's own operation, whose
  // reload shows it already.
  void Discard();
  // "udev" or "kernel"; empty when no monitor could be opened.
  std::string Source() const { return m_monitor.Source(); }

 private:
  void ReadMountTable();

  std::optional<std::vector<std::string>> m_named;
  BlockDeviceMonitor m_monitor;
  std::unique_ptr<ImageWatch> m_images;
  BlockEventFilter m_filter;
  int m_mounts = -1;  // /proc/self/mountinfo: POLLPRI/POLLERR when the table changes
};

}  // namespace zt
