/*
 * Turns libudev's block-subsystem messages into plain BlockDeviceEvent values. Open sets up a
 * netlink monitor for the source that BlockEventSource can choose; a caller then waits on Fd and
 * drains the socket with ReadPending. ReadEvent copies each device's properties and sysfs
 * attributes before the device reference is dropped, so the returned events need no libudev
 * object. A null m_monitor means not listening: Fd then gives -1 and ReadPending an empty list.
 */
#include "disk/platform/block_device_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/diagnostics.h"

namespace zt {

namespace {

bool PropertyIsOne(struct udev_device* device, const char* key) {
  const char* value = udev_device_get_property_value(device, key);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

BlockDeviceEvent ReadEvent(struct udev_device* device) {
  BlockDeviceEvent e;
  const char* action = udev_device_get_action(device);
  const char* name = udev_device_get_sysname(device);
  const char* type = udev_device_get_devtype(device);
  e.action = action != nullptr ? action : "";
  e.sysName = name != nullptr ? name : "";
  e.isPartition = type != nullptr && std::strcmp(type, "partition") == 0;
  e.device = udev_device_get_devnum(device);
  e.wholeDisk = e.device;
  if (e.isPartition) {
    // Stays 0 when no parent is found, so a partition's own number never passes for its disk's.
    e.wholeDisk = 0;
    // The parent is looked up by its sysfs path; after the disk itself went
    // it is not there, and the filter goes by the name instead.
    struct udev_device* disk =
        udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
    if (disk != nullptr) e.wholeDisk = udev_device_get_devnum(disk);
  }
  e.resize = PropertyIsOne(device, "RESIZE");
  e.mediaChange = PropertyIsOne(device, "DISK_MEDIA_CHANGE");
  if (e.action != "remove") {
    // sysfs counts 512-byte units whatever the sector size.
    if (const char* size = udev_device_get_sysattr_value(device, "size")) {
      char* end = nullptr;
      const unsigned long long units = std::strtoull(size, &end, 10);
      // No digits leaves the size unknown, whereas a plain "0" is a known size of zero, as an
      // empty card reader shows.
      if (end != size) {
        e.sizeKnown = true;
        // A size of 2048 units gives 1048576 bytes.
        e.sizeBytes = static_cast<uint64_t>(units) * 512;
      }
    }
    if (!e.isPartition) {
      if (const char* backing = udev_device_get_sysattr_value(device, "loop/backing_file")) {
        e.backingFile = backing;
        while (!e.backingFile.empty() && e.backingFile.back() == '\n') e.backingFile.pop_back();
      }
    }
  }
  return e;
}

}  // namespace

const char* BlockEventSource(const std::string& controlPath) {
  return access(controlPath.c_str(), F_OK) == 0 ? "udev" : "kernel";
}

BlockDeviceMonitor::~BlockDeviceMonitor() {
  if (m_monitor != nullptr) udev_monitor_unref(m_monitor);
  if (m_udev != nullptr) udev_unref(m_udev);
}

bool BlockDeviceMonitor::Open(const char* source) {
  m_udev = udev_new();
  if (m_udev == nullptr) return false;
  m_monitor = udev_monitor_new_from_netlink(m_udev, source);
  if (m_monitor == nullptr) {
    Diag("block monitor: no %s event socket", source);
    return false;
  }
  // The filter goes in before receiving starts, so the socket takes block events only; the null
  // devtype admits disks and partitions alike.
  if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) < 0 ||
      udev_monitor_enable_receiving(m_monitor) < 0) {
    Diag("block monitor: cannot listen to %s events", source);
    udev_monitor_unref(m_monitor);
    // Cleared so that the destructor does not drop the same reference again.
    m_monitor = nullptr;
    return false;
  }
  m_source = source;
  Diag("block monitor: listening to %s events", source);
  return true;
}

int BlockDeviceMonitor::Fd() const {
  return m_monitor != nullptr ? udev_monitor_get_fd(m_monitor) : -1;
}

std::vector<BlockDeviceEvent> BlockDeviceMonitor::ReadPending() {
  std::vector<BlockDeviceEvent> events;
  if (m_monitor == nullptr) return events;
  for (;;) {
    pollfd p{Fd(), POLLIN, 0};
    // A zero timeout makes poll return at once; nothing waiting, or a poll error, ends the drain.
    if (poll(&p, 1, 0) <= 0) break;
    struct udev_device* device = udev_monitor_receive_device(m_monitor);
    // A message that was not an event (or a full buffer) leaves nothing to
    // read; the socket is readable again only when more comes.
    if (device == nullptr) continue;
    events.push_back(ReadEvent(device));
    // The received device's reference belongs to the caller, and the event already holds its own
    // copies.
    udev_device_unref(device);
  }
  return events;
}

}  // namespace zt
