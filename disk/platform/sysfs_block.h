// Facts about the kernel's block devices, read from sysfs: the partitions
// the kernel knows on a disk, what holds a device, and which loop devices
// are bound to which files. Sizes and starts in sysfs are in 512-byte units
// whatever the device's sector size; these helpers convert them to bytes.
//
// Every path is built below a root, "/" unless a test points it at a fixture
// tree (ROOT/sys/block/..., ROOT/sys/dev/block/...).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

struct KernelPartition {
  std::string name;  // "sdb1", "loop0p5"
  int32_t number = 0;
  uint64_t startBytes = 0;
  uint64_t lengthBytes = 0;
  dev_t dev = 0;
};

struct LoopBinding {
  std::string name;  // "loop3"
  dev_t dev = 0;
  std::string backingFile;
  uint64_t offsetBytes = 0;
  uint64_t sizeLimitBytes = 0;  // 0: to the end of the file
};

// Test hook: read sysfs below this folder instead of "/"; an empty path
// restores the default.
void SetSysfsRootForTest(const std::string& root);

// The sysfs directory of a block device: /sys/dev/block/MAJOR:MINOR.
std::string SysfsDirOf(dev_t dev);
// /sys/block/NAME (whole disks) and /sys/class/block/NAME (disks and
// partitions).
std::string SysfsBlockDir(const std::string& name);
std::string SysfsClassBlockDir(const std::string& name);
// The entries of /sys/block and /sys/class/block, sorted.
std::vector<std::string> ListBlockNames();
std::vector<std::string> ListClassBlockNames();

bool ReadSysfsString(const std::string& path, std::string* out);
bool ReadSysfsNumber(const std::string& path, uint64_t* out);

// The block device /sys/class/block/NAME: its device number, its size and,
// for a partition, its number (1 and up) and start; number 0 and start 0 for
// a whole device. A missing size or start reads as 0. false when the kernel
// shows no such device.
bool ReadClassBlockDevice(const std::string& name, KernelPartition* out);

// Where the partition dev starts on its disk, in bytes; false when dev is no
// partition.
bool ReadPartitionStart(dev_t partition, uint64_t* startBytes);

// Partitions the kernel lists for the whole disk dev, in partition number order.
std::vector<KernelPartition> ListKernelPartitions(dev_t wholeDisk);

// True when another device is stacked on dev (device mapper, md, ...).
bool HasHolders(dev_t dev);

// /sys/dev/block/M:m/removable is 1.
bool IsRemovableDevice(dev_t dev);

// Every loop device bound to a file.
std::vector<LoopBinding> ListLoopBindings();
// The binding of the loop device /sys/block/NAME; false when it is bound to
// no file.
bool ReadLoopBinding(const std::string& name, LoopBinding* out);

// /dev/NAME from the DEVNAME line of the device's uevent; empty when the
// kernel does not know dev.
std::string DeviceNodeOf(dev_t dev);

// For a partition, the whole disk it belongs to (0 when dev is not a partition).
dev_t WholeDiskOf(dev_t partition);

}  // namespace zt
