// The process-wide disk list: one item per usable drive of its disk source,
// in increasing disk number, each item with its drive. The source is handed
// to it by the program's entry (SetSource); without one it is the default
// source. Items (and everything reached through them) are destroyed and
// rebuilt by Refresh.
//
// Probing never prints. A drive that cannot be opened or measured is
// skipped and the reason ("/path: cannot open: Permission denied") is kept
// in LastProbeProblems for a front end to show; drives that open but are
// not usable (GPT, dynamic, a file system on the whole drive) are left out
// and named in LeftOutDrives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/drive_probe.h"
#include "disk/drive_spec.h"

namespace zt {

class DiskManager {
 public:
  // On first use refreshes MountPointList and enumerates the disks.
  static DiskManager& Instance();

  // Makes source the drives of the disk list, from the next Refresh on (the
  // first use refreshes with it); nothing is enumerated here.
  static void SetSource(DiskSource source);
  // The source of the disk list, without enumerating anything.
  static const DiskSource& Source();

  int32_t GetDiskCount() const { return static_cast<int32_t>(m_items.size()); }
  IDiskManagerItemInterface* GetDiskItem(int32_t index) const;
  IDiskManagerItemInterface* FindDiskItem(int32_t diskNumber) const;

  void Refresh();

  // The drives of the source, listed or not: drive n is disk number n, as
  // the mount-point list and its volume paths number them.
  const std::vector<DriveSpec>& Drives() const;

  // "path: reason" for every drive skipped at the last refresh because it
  // could not be opened or measured, then every finding of the listed
  // drives' partition tables.
  std::vector<std::string> LastProbeProblems() const;
  // "path: reason" for drives that opened but are not listed.
  const std::vector<std::string>& LeftOutDrives() const { return m_leftOut; }

  // Every drive of the source that the last refresh did not list, in disk
  // number order, whether it failed to open or measure or was left out.
  struct SkippedDrive {
    int32_t diskNumber = -1;
    std::string path;
    std::string reason;
  };
  const std::vector<SkippedDrive>& SkippedDrives() const { return m_skipped; }

 private:
  DiskManager() = default;
  // The one object, before its first refresh.
  static DiskManager& Object();
  void EnumerateDisks();
  // The steps for drive n of the disk source: its probe (false, and the
  // drive recorded as skipped, when it cannot be opened or measured), and
  // the decision on a probed drive with the item it gives.
  bool ProbeListedDrive(int32_t n, const DriveSpec& drive, DriveProbe* probe);
  void ListProbedDrive(int32_t n, const DriveSpec& drive, const DriveProbe& probe);

  bool m_loaded = false;
  DiskSource m_source;
  uint8_t m_probeBuffer[8192] = {};
  std::vector<std::unique_ptr<IDiskManagerItemInterface>> m_items;
  std::vector<std::string> m_problems;
  std::vector<std::string> m_leftOut;
  std::vector<SkippedDrive> m_skipped;
};

}  // namespace zt
