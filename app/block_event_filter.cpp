#include "app/block_event_filter.h"

#include <cctype>

namespace zt {

void BlockEventFilter::WatchMachine() {
  m_machine = true;
  m_images.clear();
  m_disks.clear();
  m_diskNames.clear();
}

void BlockEventFilter::WatchNamed(const std::vector<WatchedBlockDevice>& blockDevices,
                                  const std::vector<std::string>& images) {
  m_machine = false;
  m_images = std::set<std::string>(images.begin(), images.end());
  // Devices bound before stay watched: an event of theirs may still wait,
  // read after this (a loop device detached while the list reloaded).
  for (const WatchedBlockDevice& d : blockDevices) Know(d, true);
}

void BlockEventFilter::Know(const WatchedBlockDevice& device, bool boundToImage) {
  m_sizes[device.device] = device.sizeBytes;
  if (!boundToImage || m_machine) return;
  m_disks.insert(device.device);
  if (!device.name.empty()) m_diskNames.insert(device.name);
}

bool BlockEventFilter::IsWatchedDiskName(const std::string& partitionName) const {
  // "sdb1" of "sdb", "loop3p1" and "nvme0n1p2" of "loop3" and "nvme0n1".
  for (const std::string& disk : m_diskNames) {
    if (partitionName.size() <= disk.size() || partitionName.compare(0, disk.size(), disk) != 0) {
      continue;
    }
    // A disk whose name ends in a digit puts a "p" before the number.
    size_t at = disk.size();
    if (std::isdigit(static_cast<unsigned char>(disk.back()))) {
      if (partitionName[at] != 'p') continue;
      ++at;
    }
    if (at < partitionName.size() && std::isdigit(static_cast<unsigned char>(partitionName[at]))) {
      return true;
    }
  }
  return false;
}

bool BlockEventFilter::IsWatched(const BlockDeviceEvent& event) {
  if (m_machine) return true;
  if (event.isPartition) {
    if (event.wholeDisk != 0) return m_disks.count(event.wholeDisk) != 0;
    return IsWatchedDiskName(event.sysName);
  }
  if (m_disks.count(event.device) != 0) return true;
  // A loop device that has just been bound to a named image is the image
  // from now on.
  if (!event.backingFile.empty() && m_images.count(event.backingFile) != 0) {
    m_disks.insert(event.device);
    m_diskNames.insert(event.sysName);
    return true;
  }
  return false;
}

bool BlockEventFilter::Counts(const BlockDeviceEvent& event) {
  if (!IsWatched(event)) return false;
  if (event.action == "add" || event.action == "remove") {
    if (event.action == "remove") m_sizes.erase(event.device);
    if (event.action == "add" && event.sizeKnown) m_sizes[event.device] = event.sizeBytes;
    return true;
  }
  if (event.action != "change") return false;
  bool counts = event.resize || event.mediaChange;
  if (event.sizeKnown) {
    const auto known = m_sizes.find(event.device);
    counts = counts || known == m_sizes.end() || known->second != event.sizeBytes;
    m_sizes[event.device] = event.sizeBytes;
  }
  return counts;
}

}  // namespace zt
