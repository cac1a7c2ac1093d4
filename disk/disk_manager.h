// The process-wide disk list: one item per usable drive of the disk source,
// in increasing disk number. Items (and everything reached through them) are
// destroyed and rebuilt by Refresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "disk/disk_manager_item_interface.h"

namespace zt {

class DiskManager {
 public:
  // On first use refreshes MountPointList and enumerates the disks.
  static DiskManager& Instance();

  int32_t GetDiskCount() const { return static_cast<int32_t>(items_.size()); }
  IDiskManagerItemInterface* GetDiskItem(int32_t index) const;
  IDiskManagerItemInterface* FindDiskItem(int32_t diskNumber) const;

  void Refresh();

 private:
  DiskManager() = default;
  void EnumerateDisks();

  uint8_t probeBuffer_[8192] = {};
  std::vector<std::unique_ptr<IDiskManagerItemInterface>> items_;
};

}  // namespace zt
