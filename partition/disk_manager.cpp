/*
 * Builds the disk list by walking the drive source by index: each drive is opened and probed, and
 * a decision then leaves it out or turns it into an item. The first Instance() call runs Refresh,
 * and every later Refresh repeats the pass from scratch. A drive's index in the source is its disk
 * number throughout, so the mount-point list, the items and the skipped records agree on it. The
 * three record lists are cleared at the start of each pass and describe only the latest one.
 */
#include "partition/disk_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/diagnostics.h"
#include "disk/disk_entry.h"
#include "disk/disk_signature.h"
#include "disk/disk_source.h"
#include "disk/disk_type.h"
#include "disk/drive_file.h"
#include "disk/drive_probe.h"
#include "disk/listing_scope.h"
#include "disk/mount_point_list.h"
#include "disk/shown_disk_number.h"
#include "disk/volume_probe.h"
#include "partition/disk_manager_item_factory.h"
#include "partition/mbr_disk_manager_item.h"

namespace zt {
namespace {

// Disk numbers probed: 0 to 127 (shown as 1 to 128).
constexpr int32_t kMaxDrives = 128;

}  // namespace

DiskManager& DiskManager::Object() {
  static DiskManager manager;
  return manager;
}

DiskManager& DiskManager::Instance() {
  // Built first and filled afterwards, so that code reached from the
  // enumeration may ask for the instance again.
  DiskManager& manager = Object();
  // The flag is set before Refresh runs, so a nested call gets the partly filled object instead of
  // starting a second refresh inside the first.
  if (!manager.m_loaded) {
    manager.m_loaded = true;
    manager.Refresh();
  }
  return manager;
}

// Goes through Object(), because Instance() would enumerate the old source first. Items already
// listed stay until the next Refresh.
void DiskManager::SetSource(DiskSource source) { Object().m_source = std::move(source); }

const DiskSource& DiskManager::Source() { return Object().m_source; }

// The index is a position in the list, not a disk number: with disk 0 skipped and disk 1 listed,
// index 0 gives disk 1.
IDiskManagerItemInterface* DiskManager::GetDiskItem(int32_t index) const {
  if (index < 0 || index >= GetDiskCount()) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

// Null means that no listed item has this number, so a skipped drive and a number beyond the
// source look the same here.
IDiskManagerItemInterface* DiskManager::FindDiskItem(int32_t diskNumber) const {
  for (const auto& item : m_items) {
    if (item->GetDiskEntry()->GetDiskNumber() == diskNumber) return item.get();
  }
  return nullptr;
}

void DiskManager::Refresh() {
  // The volume list and the enumeration probe the same drives; within one
  // refresh they share what was read.
  ListingScope scope;
  m_items.clear();
  // Has to come before the enumeration, because ListProbedDrive asks this list whether a disk is
  // in use.
  MountPointList::Instance().Refresh(m_source.Drives());
  EnumerateDisks();
  // Each listed drive keeps its storage and layout handles; the probing
  // handles go, so a long disk list does not hold three descriptors a drive.
  ResetVolumeProbeCache();
}

const std::vector<DriveSpec>& DiskManager::Drives() const { return m_source.Drives(); }

std::vector<std::string> DiskManager::LastProbeProblems() const {
  std::vector<std::string> all = m_problems;
  for (const auto& item : m_items) {
    // Only MBR items carry table findings; the cast gives null for any other item, which then adds
    // nothing.
    auto* mbr = dynamic_cast<CMBRDiskManagerItem*>(item.get());
    if (mbr == nullptr) continue;
    const std::vector<std::string> lines = mbr->TableProblems();
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return all;
}

bool DiskManager::ProbeListedDrive(int32_t n, const DriveSpec& driveSpec, DriveProbe* probe) {
  const std::string& path = driveSpec.path;
  DriveFile drive;
  if (uint32_t rc = drive.Open(driveSpec)) {
    // The ENOTBLK text of strerror would speak of a block device alone, although an image file is
    // accepted too.
    const std::string why =
        std::string("cannot open: ") + (rc == ENOTBLK ? "neither an image file nor a block device"
                                                      : std::strerror(static_cast<int>(rc)));
    m_problems.push_back(path + ": " + why);
    m_skipped.push_back({n, path, why});
    return false;
  }
  // A probe remembered from the same refresh spares measuring the drive again. The drive is opened
  // first even so, which proves it can still be opened and supplies the current read-only state.
  if (const DriveProbe* known = RememberedDriveProbe(n, path)) {
    *probe = *known;
    probe->readOnly = drive.IsReadOnly();
  } else if (uint32_t rc = ProbeDrive(drive, driveSpec.removable, driveSpec.sectorSize,
                                      m_probeBuffer, probe)) {
    const std::string why =
        std::string("cannot read its size and geometry: ") + std::strerror(static_cast<int>(rc));
    m_problems.push_back(path + ": " + why);
    m_skipped.push_back({n, path, why});
    return false;
  }
  return true;
}

void DiskManager::ListProbedDrive(int32_t n, const DriveSpec& drive, const DriveProbe& probe) {
  const std::string& path = drive.path;
  const bool inUse = MountPointList::Instance().IsDiskInUse(static_cast<uint32_t>(n));
  // The decision needs both the probe and the in-use state. A drive it leaves out goes to
  // m_leftOut and m_skipped but not to m_problems, since it could be opened and measured.
  const DiskDecision decision = DecideDisk(probe, inUse);
  if (decision.action == DiskAction::kLeaveOut) {
    m_leftOut.push_back(path + ": " + decision.reason);
    m_skipped.push_back({n, path, decision.reason});
    Diag("%s: left out: %s", path.c_str(), decision.reason);
    return;
  }
  if (decision.action == DiskAction::kInitializeAndList) {
    // Initialisation runs before the item is created. Its result goes only to the diagnostics, and
    // the drive goes on to the listing step either way.
    const uint32_t signature = MakeDiskSignature();
    const bool ok = InitializeDisk(drive, signature);
    Diag("%s: blank, initialised with signature %08X: %s", path.c_str(), signature,
         ok ? "ok" : "failed");
  }
  // A raw pointer because Create takes it over, even when it returns null; the entry must not be
  // used or deleted here afterwards.
  auto* entry = new CDiskEntry(probe.totalSectors, probe.bytesPerSector, probe.tracksPerCylinder,
                               probe.sectorsPerTrack, n, decision.diskType);
  IDiskManagerItemInterface* item = DiskManagerItemFactory::Instance().Create(
      entry, drive, decision.diskType, decision.wholeDiskVolume);
  // The check keeps nulls out of m_items, whose elements FindDiskItem dereferences without
  // testing.
  if (item != nullptr) m_items.emplace_back(item);
  Diag("list: disk %d (%s): %s, %llu sectors of %d bytes%s", ShownDiskNumber(n), path.c_str(),
       GetDiskTypeName(decision.diskType), static_cast<unsigned long long>(probe.totalSectors),
       probe.bytesPerSector, decision.wholeDiskVolume ? ", one volume on the whole drive" : "");
}

void DiskManager::EnumerateDisks() {
  m_problems.clear();
  m_leftOut.clear();
  m_skipped.clear();
  const DiskSource& source = m_source;
  // With 130 drives count is 128: disks 0 to 127 are probed, and the last loop records 128 and 129
  // without opening them.
  const int32_t count = std::min(source.GetDriveCount(), kMaxDrives);
  for (int32_t n = 0; n < count; ++n) {
    const DriveSpec drive = *source.GetDrive(n);
    DriveProbe probe;
    if (ProbeListedDrive(n, drive, &probe)) ListProbedDrive(n, drive, probe);
  }
  const std::string beyond = "only drives " + std::to_string(ShownDiskNumber(0)) + " to " +
                             std::to_string(ShownDiskNumber(kMaxDrives - 1)) + " are probed";
  // Running after the probing loop keeps m_skipped in disk number order.
  for (int32_t n = kMaxDrives; n < source.GetDriveCount(); ++n) {
    m_leftOut.push_back(source.GetDrive(n)->path + ": " + beyond);
    m_skipped.push_back({n, source.GetDrive(n)->path, beyond});
  }
}

}  // namespace zt
