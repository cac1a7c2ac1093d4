/*
 * Answers questions about block devices by building a path below one shared root, reading small
 * attributes there and parsing them. Lookups by device number go through /sys/dev/block, lookups
 * by name through /sys/block or /sys/class/block, and the listing functions walk a folder and
 * query its entries. Readers that return bool fill a local value and copy it out only on success,
 * so false leaves the caller's output alone.
 */
#include "disk/platform/sysfs_block.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "disk/platform/device_number.h"
#include "disk/platform/kernel_text_file.h"

namespace zt {
namespace {

// sysfs gives sizes and starts in these units whatever the sector size.
constexpr uint64_t kSysfsUnit = 512;

// Empty by default, which makes the paths built from it start at the real /sys.
std::string& SysfsRoot() {
  static std::string root;
  return root;
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      names.emplace_back(e->d_name);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorting makes listings repeatable. A folder that cannot be
  // opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The last part of the target of the link at path (/sys/dev/block/7:0 ->
// ../../block/loop0: "loop0"); empty when path is no link.
std::string LinkBaseName(const std::string& path) {
  char target[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::string();
  std::string text(target, static_cast<size_t>(n));
  return text.substr(text.rfind('/') + 1);
}

}  // namespace

void SetSysfsRootForTest(const std::string& root) { SysfsRoot() = root; }

std::string SysfsDirOf(dev_t dev) { return SysfsRoot() + "/sys/dev/block/" + FormatDevNumber(dev); }

std::string SysfsBlockDir(const std::string& name) { return SysfsRoot() + "/sys/block/" + name; }

std::string SysfsClassBlockDir(const std::string& name) {
  return SysfsRoot() + "/sys/class/block/" + name;
}

std::vector<std::string> ListBlockNames() { return DirectoryNames(SysfsRoot() + "/sys/block"); }

std::vector<std::string> ListClassBlockNames() {
  return DirectoryNames(SysfsRoot() + "/sys/class/block");
}

bool ReadSysfsString(const std::string& path, std::string* out) {
  std::string text;
  if (!ReadKernelAttribute(path, &text)) return false;
  // Only the first line is kept, without its newline, and then its trailing spaces are dropped.
  const size_t newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  *out = std::move(text);
  return true;
}

bool ReadSysfsNumber(const std::string& path, uint64_t* out) {
  std::string text;
  if (!ReadSysfsString(path, &text) || text.empty()) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // Text with no number at its start is a failure, but anything after the digits is ignored: "8 x"
  // reads as 8.
  if (end == text.c_str()) return false;
  *out = v;
  return true;
}

std::vector<KernelPartition> ListKernelPartitions(dev_t wholeDisk) {
  std::vector<KernelPartition> parts;
  const std::string dir = SysfsDirOf(wholeDisk);
  // The kernel names a disk's partitions after the disk (sda1, loop0p5), so
  // only those entries of its folder are read, not each attribute.
  const std::string disk = LinkBaseName(dir);
  for (const std::string& name : DirectoryNames(dir)) {
    // The name must be longer than the disk's and start with it: for sda, sda1 passes while
    // holders does not. With no link name to go by, each entry is tried.
    if (!disk.empty() && (name.size() <= disk.size() || name.compare(0, disk.size(), disk) != 0))
      continue;
    const std::string sub = dir + "/" + name;
    uint64_t number = 0, start = 0, size = 0;
    // Folders without a partition attribute drop out here.
    if (!ReadSysfsNumber(sub + "/partition", &number)) continue;
    if (!ReadSysfsNumber(sub + "/start", &start) || !ReadSysfsNumber(sub + "/size", &size))
      continue;
    std::string devText;
    KernelPartition p;
    if (!ReadSysfsString(sub + "/dev", &devText) || !ParseDevNumber(devText, &p.dev)) continue;
    p.name = name;
    p.number = static_cast<int32_t>(number);
    // A start of 2048 becomes 2048 * 512 = 1048576 bytes, also on a disk with 4096-byte sectors.
    p.startBytes = start * kSysfsUnit;
    p.lengthBytes = size * kSysfsUnit;
    parts.push_back(p);
  }
  // The folder listing is in name order, where sda10 comes before sda2, so the numbers are sorted
  // here.
  std::sort(parts.begin(), parts.end(),
            [](const KernelPartition& a, const KernelPartition& b) { return a.number < b.number; });
  return parts;
}

bool ReadClassBlockDevice(const std::string& name, KernelPartition* out) {
  const std::string dir = SysfsClassBlockDir(name);
  KernelPartition p;
  std::string devText;
  if (!ReadSysfsString(dir + "/dev", &devText) || !ParseDevNumber(devText, &p.dev)) return false;
  p.name = name;
  uint64_t number = 0, start = 0, size = 0;
  ReadSysfsNumber(dir + "/size", &size);
  // The start is asked for only when a partition number was read, so a whole device keeps 0 for
  // both.
  if (ReadSysfsNumber(dir + "/partition", &number)) ReadSysfsNumber(dir + "/start", &start);
  p.number = static_cast<int32_t>(number);
  p.startBytes = start * kSysfsUnit;
  p.lengthBytes = size * kSysfsUnit;
  *out = p;
  return true;
}

bool ReadPartitionStart(dev_t partition, uint64_t* startBytes) {
  uint64_t start = 0;
  if (!ReadSysfsNumber(SysfsDirOf(partition) + "/start", &start)) return false;
  *startBytes = start * kSysfsUnit;
  return true;
}

// A holders folder that cannot be read counts as no holders.
bool HasHolders(dev_t dev) { return !DirectoryNames(SysfsDirOf(dev) + "/holders").empty(); }

bool IsRemovableDevice(dev_t dev) {
  uint64_t v = 0;
  return ReadSysfsNumber(SysfsDirOf(dev) + "/removable", &v) && v == 1;
}

std::vector<LoopBinding> ListLoopBindings() {
  std::vector<LoopBinding> loops;
  for (const std::string& name : ListBlockNames()) {
    if (name.rfind("loop", 0) != 0) continue;
    LoopBinding b;
    if (ReadLoopBinding(name, &b)) loops.push_back(b);
  }
  return loops;
}

bool ReadLoopBinding(const std::string& name, LoopBinding* out) {
  const std::string dir = SysfsBlockDir(name);
  LoopBinding b;
  if (!ReadSysfsString(dir + "/loop/backing_file", &b.backingFile) || b.backingFile.empty())
    return false;
  std::string devText;
  if (!ReadSysfsString(dir + "/dev", &devText) || !ParseDevNumber(devText, &b.dev)) return false;
  b.name = name;
  // These two are optional: an attribute that cannot be read leaves the default 0, meaning no
  // offset or no limit.
  ReadSysfsNumber(dir + "/loop/offset", &b.offsetBytes);
  ReadSysfsNumber(dir + "/loop/sizelimit", &b.sizeLimitBytes);
  *out = b;
  return true;
}

std::string DeviceNodeOf(dev_t dev) {
  // The DEVNAME= line of the uevent file names the node under /dev.
  std::string text;
  if (!ReadKernelAttribute(SysfsDirOf(dev) + "/uevent", &text)) return std::string();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, 8, "DEVNAME=") == 0) {
      // Eight is the length of "DEVNAME=", so the line DEVNAME=loop0p5 gives /dev/loop0p5.
      std::string name = text.substr(start + 8, end - start - 8);
      while (!name.empty() && name.back() == '\r') name.pop_back();
      return name.empty() ? std::string() : "/dev/" + name;
    }
    start = end + 1;
  }
  return std::string();
}

dev_t WholeDiskOf(dev_t partition) {
  const std::string dir = SysfsDirOf(partition);
  if (!Exists(dir + "/partition")) return 0;
  std::string devText;
  dev_t whole = 0;
  // The entry for a device number is a link into the device tree, and the kernel follows it before
  // applying "..". For a partition this reaches the folder of its disk, whose dev attribute holds
  // the disk's number.
  if (!ReadSysfsString(dir + "/../dev", &devText) || !ParseDevNumber(devText, &whole)) return 0;
  return whole;
}

}  // namespace zt
