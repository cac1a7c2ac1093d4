// Block devices coming, going and changing, as the kernel announces them:
// a libudev monitor on the "block" subsystem. Where a udev daemon runs it
// listens to the "udev" source (events after udev has made the device
// nodes); where none runs (a container, an initrd-less test machine) to the
// "kernel" source, which nothing would otherwise forward. Each event is read
// into a plain value at once, with what sysfs says of the device at that
// moment, so that deciding whether it matters needs no device any more.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace zt {

struct BlockDeviceEvent {
  std::string action;   // "add", "remove", "change", "move", "online", ...
  std::string sysName;  // "sdb", "sdb1", "loop3", "loop3p1"
  bool isPartition = false;
  dev_t device = 0;
  dev_t wholeDisk = 0;  // the disk of a partition (0 when unknown); the device itself for a disk
  bool resize = false;  // RESIZE=1: the kernel changed the capacity
  bool mediaChange = false;  // DISK_MEDIA_CHANGE=1: a card or disc went in or out
  bool sizeKnown = false;
  uint64_t sizeBytes = 0;   // the device's size when the event was read
  std::string backingFile;  // a loop device's bound file, when bound
};

// "udev" when a udev daemon runs (its control socket exists), else "kernel".
// `controlPath` is the daemon's socket; tests point it elsewhere.
const char* BlockEventSource(const std::string& controlPath = "/run/udev/control");

class BlockDeviceMonitor {
 public:
  BlockDeviceMonitor() = default;
  ~BlockDeviceMonitor();
  BlockDeviceMonitor(const BlockDeviceMonitor&) = delete;
  BlockDeviceMonitor& operator=(const BlockDeviceMonitor&) = delete;

  // Starts listening to `source` ("udev" or "kernel"). false when the
  // netlink socket cannot be had (no permission, no libudev context).
  bool Open(const char* source);
  // Readable when events wait; -1 before a successful Open.
  int Fd() const;
  // Every event waiting now, without blocking.
  std::vector<BlockDeviceEvent> ReadPending();
  const std::string& Source() const { return m_source; }

 private:
  struct udev* m_udev = nullptr;
  struct udev_monitor* m_monitor = nullptr;
  std::string m_source;
};

}  // namespace zt
