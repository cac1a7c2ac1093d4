// Which block device events change what the disk list shows. A whole drive
// or a partition that appears or goes counts; a "change" counts when the
// capacity changed (RESIZE, a new size, a medium that went in or out) and
// not otherwise: udev announces a "change" every time a device that was
// open for writing is closed, the program's own reads among them, and
// counting those would reload for ever.
//
// With the machine's disks listed, every disk and partition is watched.
// With the drives named, only those: the named block devices, the loop
// devices bound to a named image (which are the image), and their
// partitions. A loop device that is bound now is remembered, so that its
// detach (after which sysfs names no file) still counts.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/platform/block_device_monitor.h"

namespace zt {

struct WatchedBlockDevice {
  std::string name;  // "loop3", "sdb"
  dev_t device = 0;
  uint64_t sizeBytes = 0;
};

class BlockEventFilter {
 public:
  // Every disk and partition of the machine counts.
  void WatchMachine();
  // Only the named block devices and images count; `images` are real paths.
  // Loop devices known bound to one of them earlier stay counted.
  void WatchNamed(const std::vector<WatchedBlockDevice>& blockDevices,
                  const std::vector<std::string>& images);
  // A device as it is now: its size (against which a "change" is measured)
  // and, for a loop device bound to a named image, that it is the image.
  void Know(const WatchedBlockDevice& device, bool boundToImage);

  bool Counts(const BlockDeviceEvent& event);

 private:
  bool IsWatched(const BlockDeviceEvent& event);
  bool IsWatchedDiskName(const std::string& partitionName) const;

  bool m_machine = true;
  std::set<std::string> m_images;
  std::set<dev_t> m_disks;            // watched whole disks, named mode
  std::set<std::string> m_diskNames;  // their names, for partitions whose disk went
  std::map<dev_t, uint64_t> m_sizes;  // last size seen per device
};

}  // namespace zt
