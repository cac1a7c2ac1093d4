#include "partition/mbr_partition_manager.h"

#include "disk/mbr_table_writer.h"

#include <algorithm>
#include <cstring>

#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "disk/mbr_table_reader.h"
#include "disk/mbr_table_writer.h"
#include "disk/mount_point_list.h"
#include "disk/volume_probe.h"
#include "partition/file_system_item_factory.h"
#include "partition/file_system_type.h"
#include "partition/partition_entry.h"
#include "partition/partition_manager_item.h"
#include "partition/system_drive_letter.h"

namespace zt {

CMBRPartitionManager::CMBRPartitionManager(IDiskManagerItemInterface* diskItem)
    : m_nBytesPerSector(diskItem->GetBytesPerSector()),
      m_nDiskNumber(diskItem->GetDiskNumber()),
      m_pDiskItem(diskItem) {}

CMBRPartitionManager::~CMBRPartitionManager() = default;

uint32_t CMBRPartitionManager::SectorsPerTrack() {
  IDiskEntryInterface* entry = m_pDiskItem->GetDiskEntry();
  return entry != nullptr ? static_cast<uint32_t>(std::max(entry->GetSectorsPerTrack(), 0)) : 0;
}

uint32_t CMBRPartitionManager::TracksPerCylinder() {
  IDiskEntryInterface* entry = m_pDiskItem->GetDiskEntry();
  return entry != nullptr ? static_cast<uint32_t>(std::max(entry->GetTracksPerCylinder(), 0)) : 0;
}

int32_t CMBRPartitionManager::GetDiskNumber() { return m_pDiskItem->GetDiskNumber(); }

int32_t CMBRPartitionManager::ReservedOperation(uint64_t) { return 0; }

uint32_t CMBRPartitionManager::GetItemCount() { return static_cast<uint32_t>(m_items.size()); }

IPartitionManagerItemInterface* CMBRPartitionManager::GetItem(uint32_t index) {
  if (index >= m_items.size()) return nullptr;
  if (!m_cursorValid || index < m_cursorIndex) {
    m_cursor = m_items.begin();
    m_cursorIndex = 0;
    m_cursorValid = true;
  }
  std::advance(m_cursor, index - m_cursorIndex);
  m_cursorIndex = index;
  return m_cursor->second.get();
}

uint8_t CMBRPartitionManager::PartitionTypeForFileSystem(int32_t fileSystemType) {
  const FileSystemDescriptor* fs = FindFileSystem(fileSystemType);
  return fs != nullptr ? fs->newPartitionType : kTypeEmpty;
}

bool CMBRPartitionManager::IsRecognizedPartitionType(uint8_t t) {
  switch (t) {
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x0E:
    case 0x11:
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x1B:
    case 0x1C:
    case 0x1E:
      return true;
    default:
      return false;
  }
}

int32_t CMBRPartitionManager::FileSystemTypeForName(const std::string& name,
                                                    uint8_t partitionType) {
  if (const FileSystemDescriptor* fs = FindProbedFileSystem(name.c_str())) return fs->code;
  return IsRecognizedPartitionType(partitionType) ? kFsUnformatted : kFsOther;
}

void CMBRPartitionManager::AddPartitionItem(uint64_t startSector, uint64_t sectorCount,
                                            uint64_t hiddenSectors, uint8_t partitionType,
                                            int32_t active) {
  const uint64_t bps = static_cast<uint64_t>(m_nBytesPerSector);
  const int64_t byteOffset = static_cast<int64_t>(startSector * bps);
  const char letter = MountPointList::Instance().FindDriveLetter(m_nDiskNumber, byteOffset);

  // The file system is probed from the partition's sectors, mounted or not.
  // One probe gives the item both its file system name and its label.
  VolumeInfo info;
  if (!ProbeVolume(m_nDiskNumber, startSector * bps, sectorCount * bps, &info)) info = VolumeInfo();
  const int32_t fileSystemType = FileSystemTypeForName(info.fileSystemName, partitionType);

  // Space figures from the volume's mount wherever it is mounted, else from
  // the volume's own structures; without either the entry counts it as used.
  VolumeSpace space;
  const bool haveSpace =
      QueryPartitionSpace(m_nDiskNumber, startSector * bps, sectorCount * bps, info.fileSystemName,
                          &space.totalBytes, &space.freeBytes);

  const int32_t primary = hiddenSectors == startSector ? 1 : 0;
  auto* entry = new CPartitionEntry(startSector, sectorCount, hiddenSectors, m_nBytesPerSector,
                                    letter, primary, active != 0 ? 1 : 0,
                                    IsSystemDriveLetter(letter), 0, haveSpace ? &space : nullptr);
  auto item = std::make_unique<CPartitionManagerItem>(entry, this, &info);
  item->SetFileSystemItem(FileSystemItemFactory::Instance().CreateFileSystemItem(
      fileSystemType, startSector, entry->GetEndSector(), m_pDiskItem));
  m_items.insert_or_assign(startSector, std::move(item));
  m_cursorValid = false;
}

// A removable medium without a table is one volume starting at sector 0.
void CMBRPartitionManager::LoadRemovableVolume() {
  MountPointList& mounts = MountPointList::Instance();
  char path[128] = {};
  mounts.FindVolumePath(m_nDiskNumber, 0, path);
  const uint64_t bps = static_cast<uint64_t>(m_nBytesPerSector);
  uint64_t count = 0;
  if (path[0] != '\0') {
    for (const MountedVolumeRecord& r : mounts.Records()) {
      if (r.diskNumber == static_cast<uint32_t>(m_nDiskNumber) && r.startOffset == 0 &&
          r.length > 0) {
        count = static_cast<uint64_t>(r.length) / bps;
        break;
      }
    }
  } else {
    // The volume list may not know a medium that carries its file system
    // directly; a file system found at sector 0 is that volume, and it spans
    // the medium.
    VolumeInfo info;
    const uint64_t total = m_pDiskItem->GetTotalSectors();
    if (ProbeVolume(m_nDiskNumber, 0, total * bps, &info) && !info.fileSystemName.empty()) {
      count = total;
    }
  }
  if (count == 0) return;
  // One sector less than the volume reports.
  AddPartitionItem(0, count - 1, 0, kTypeEmpty, 0);
}

int32_t CMBRPartitionManager::Load() {
  std::vector<PartitionLayoutRecord> list;
  if (m_pDiskItem->ListPartitions(list) != 0) list.clear();
  m_loadedRecords = list;
  m_loadedTotalSectors = m_pDiskItem->GetTotalSectors();
  m_loadedFindings = m_pDiskItem->GetTableFindings();
  if (list.empty() && m_pDiskItem->GetDiskType() == kDiskTypeRemovableMedia) {
    LoadRemovableVolume();
  } else {
    for (const PartitionLayoutRecord& r : list) {
      AddPartitionItem(r.startSector, r.sectorCount, r.hiddenSectors, r.partitionType, r.active);
    }
  }
  AddFreeRegions();
  return 0;
}

int32_t CMBRPartitionManager::AddFreeRegions() {
  const uint32_t s = SectorsPerTrack();
  const uint32_t c = TracksPerCylinder() * s;
  // A zero geometry must still neither offer sector 0 (the MBR) nor make
  // empty regions.
  const int64_t minGap = std::max<int64_t>(c, 1);
  uint64_t previousEnd = std::max<uint64_t>(s, 1);

  auto addPiece = [&](uint64_t start, uint64_t count) {
    if (static_cast<int64_t>(count) < minGap) return;
    auto* entry = new CPartitionEntry(start, count, s, m_nBytesPerSector, 0, 0, 0, 0, 1);
    m_items.emplace(start, std::make_unique<CPartitionManagerItem>(entry, this));
    m_cursorValid = false;
  };
  // A gap is offered in the pieces that lie outside every span the table
  // claims without being trusted (the spans are sorted by first sector).
  auto addFree = [&](uint64_t start, uint64_t count) {
    uint64_t pos = start;
    const uint64_t end = start + count;
    for (const SectorSpan& span : m_loadedFindings.untrusted) {
      if (span.last < pos || span.first >= end) continue;
      if (span.first > pos) addPiece(pos, span.first - pos);
      pos = std::max(pos, span.last + 1);
      if (pos >= end) return;
    }
    addPiece(pos, end - pos);
  };

  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    IPartitionEntryInterface* entry = it->second->GetPartitionEntry();
    uint64_t regionStart = entry->GetStartSector();
    if (entry->IsPrimary() == 0) regionStart -= entry->GetHiddenSectors();
    const int64_t gap = static_cast<int64_t>(regionStart) - static_cast<int64_t>(previousEnd);
    // The new key lies before it, so the walk does not visit it.
    if (gap >= minGap) addFree(previousEnd, static_cast<uint64_t>(gap));
    previousEnd = entry->GetStartSector() + entry->GetSectorCount();
  }
  const int64_t tail =
      static_cast<int64_t>(m_pDiskItem->GetLastSector()) - static_cast<int64_t>(previousEnd);
  if (tail >= minGap) addFree(previousEnd, static_cast<uint64_t>(tail));
  return 0;
}

int32_t CMBRPartitionManager::CanCreatePrimary() {
  int primaries = 0;
  int logicals = 0;
  for (const auto& [key, item] : m_items) {
    if (item->IsFree() != 0) continue;
    (item->IsPrimary() != 0 ? primaries : logicals)++;
  }
  if (primaries > 3 || (primaries == 3 && logicals > 0)) return 0;
  return 1;
}

int32_t CMBRPartitionManager::CanCreateLogical(uint64_t startSector) {
  int primaries = 0;
  int logicals = 0;
  for (const auto& [key, item] : m_items) {
    if (item->IsFree() != 0) continue;
    (item->IsPrimary() != 0 ? primaries : logicals)++;
  }
  if (primaries >= 4) return 0;
  if (logicals == 0) return 1;
  bool beforeNotPrimary = false;
  bool afterNotPrimary = false;
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it->first == startSector) {
      auto next = std::next(it);
      afterNotPrimary = next != m_items.end() && next->second->IsPrimary() == 0;
      break;
    }
    beforeNotPrimary = it->second->IsPrimary() == 0;
  }
  return (beforeNotPrimary || afterNotPrimary) ? 1 : 0;
}

int32_t CMBRPartitionManager::GetPartitionNumber(uint64_t startSector) {
  std::vector<PartitionLayoutRecord> list;
  if (m_pDiskItem->ListPartitions(list) != 0) list.clear();
  if (startSector == 0 && list.empty() && m_pDiskItem->GetDiskType() == kDiskTypeRemovableMedia) {
    return 0;
  }
  for (const PartitionLayoutRecord& r : list) {
    if (r.startSector == startSector) return r.partitionNumber;
  }
  return -1;
}

CPartitionManagerItem* CMBRPartitionManager::BuildNewPartition(int32_t fileSystemType,
                                                               uint64_t startSector,
                                                               uint64_t sectorCount,
                                                               int32_t primary, char driveLetter) {
  const uint64_t s = SectorsPerTrack();
  uint64_t hidden = startSector;
  if (primary == 0) {
    // The first track of the chosen space holds the partition's EBR.
    startSector += s;
    sectorCount = sectorCount > s ? sectorCount - s : 0;
    hidden = s;
  }
  auto* entry = new CPartitionEntry(startSector, sectorCount, hidden, m_nBytesPerSector,
                                    driveLetter, primary != 0 ? 1 : 0, 0, 0, 0);
  auto* item = new CPartitionManagerItem(entry, this);
  item->SetFileSystemItem(FileSystemItemFactory::Instance().CreateFileSystemItem(
      fileSystemType, startSector, entry->GetEndSector(), m_pDiskItem));
  return item;
}

IPartitionManagerItemInterface* CMBRPartitionManager::AddPendingPartition(int32_t fileSystemType,
                                                                          uint64_t startSector,
                                                                          uint64_t sectorCount,
                                                                          int32_t primary,
                                                                          char driveLetter) {
  // The caller formats this item before the table is written, so space that
  // is not free, or on a disk that gets no table, is refused here, before
  // anything touches the disk.
  if (!m_loadedFindings.IsTrusted() || !IsFreeSpace(startSector, sectorCount, primary))
    return nullptr;
  return BuildNewPartition(fileSystemType, startSector, sectorCount, primary, driveLetter);
}

bool CMBRPartitionManager::IsFreeSpace(uint64_t startSector, uint64_t sectorCount,
                                       int32_t primary) {
  // A logical partition needs more than the track its EBR takes.
  if (sectorCount == 0 || (primary == 0 && sectorCount <= SectorsPerTrack())) return false;
  const uint64_t last = startSector + sectorCount - 1;
  if (last < startSector) return false;
  for (const auto& [key, item] : m_items) {
    if (item->IsFree() == 0) continue;
    if (startSector >= item->GetStartSector() && last <= item->GetEndSector()) return true;
  }
  return false;
}

int32_t CMBRPartitionManager::CreatePartition(int32_t fileSystemType, uint64_t startSector,
                                              uint64_t sectorCount, int32_t primary,
                                              char driveLetter) {
  // The chosen space must be free (storing the new item under the key of an
  // existing partition would drop that partition from the table), and the
  // table on the disk must still be the sound one the model describes: read
  // again, unless the caller has held the lock since it was checked.
  if (m_keepCheckedTable) {
    if (!m_loadedFindings.IsTrusted() || !IsFreeSpace(startSector, sectorCount, primary))
      return kErrInvalidParams;
  } else if (int32_t rc = CheckCreate(fileSystemType, startSector, sectorCount, primary, nullptr)) {
    return rc;
  }

  CPartitionManagerItem* item =
      BuildNewPartition(fileSystemType, startSector, sectorCount, primary, driveLetter);
  m_items.insert_or_assign(item->GetStartSector(),
                           std::unique_ptr<IPartitionManagerItemInterface>(item));
  m_cursorValid = false;
  std::vector<PartitionLayoutRecord> records;
  BuildLayoutRecords(records);
  return m_pDiskItem->WritePartitionLayout(std::move(records));
}

int32_t CMBRPartitionManager::BuildLayoutRecords(std::vector<PartitionLayoutRecord>& out) {
  std::map<uint64_t, IPartitionManagerItemInterface*> items;
  for (const auto& [key, item] : m_items) items.emplace(key, item.get());
  RecordsOf(items, out);
  return 0;
}

void CMBRPartitionManager::PlanLayoutRecords(int32_t fileSystemType, uint64_t startSector,
                                             uint64_t sectorCount, int32_t primary,
                                             std::vector<PartitionLayoutRecord>& out) {
  std::unique_ptr<CPartitionManagerItem> pending(
      BuildNewPartition(fileSystemType, startSector, sectorCount, primary, '*'));
  std::map<uint64_t, IPartitionManagerItemInterface*> items;
  for (const auto& [key, item] : m_items) items.emplace(key, item.get());
  items.insert_or_assign(pending->GetStartSector(), pending.get());
  RecordsOf(items, out);
}

void CMBRPartitionManager::RecordsOf(
    const std::map<uint64_t, IPartitionManagerItemInterface*>& items,
    std::vector<PartitionLayoutRecord>& out) {
  out.clear();
  std::vector<PartitionLayoutRecord> listed;
  if (m_pDiskItem->ListPartitions(listed) != 0) listed.clear();
  int32_t primaries = 0;
  int32_t logicals = 0;
  for (const auto& [key, item] : items) {
    IPartitionEntryInterface* entry = item->GetPartitionEntry();
    if (entry->IsFree() != 0) continue;
    PartitionLayoutRecord r;
    r.free = 0;
    r.active = entry->IsActive();
    r.primary = entry->IsPrimary();
    r.hiddenSectors = entry->GetHiddenSectors();
    r.startSector = entry->GetStartSector();
    r.sectorCount = entry->GetSectorCount();
    // The number the partition has once this layout is on the disk, which
    // is the one the kernel is told: primaries take the MBR slots in start
    // order, logicals count from 5 along the chain.
    r.partitionNumber = r.primary != 0 ? ++primaries : 4 + ++logicals;
    auto found = std::find_if(listed.begin(), listed.end(), [&](const PartitionLayoutRecord& l) {
      return l.startSector == r.startSector;
    });
    r.partitionType = found != listed.end() ? found->partitionType
                                            : PartitionTypeForFileSystem(item->GetFileSystemType());
    out.push_back(r);
  }
}

std::string CMBRPartitionManager::DiskName() {
  return DiskNameForMessages(m_nDiskNumber, m_pDiskItem->GetDrivePath());
}

namespace {

bool SameRecord(const PartitionLayoutRecord& a, const PartitionLayoutRecord& b) {
  return a.partitionType == b.partitionType && a.active == b.active && a.primary == b.primary &&
         a.partitionNumber == b.partitionNumber && a.hiddenSectors == b.hiddenSectors &&
         a.startSector == b.startSector && a.sectorCount == b.sectorCount;
}

void SetWhy(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

}  // namespace

int32_t CMBRPartitionManager::ReadTableAgain(std::string* why,
                                             std::vector<PartitionLayoutRecord>* now,
                                             TableFindings* found) {
  const int32_t rc = m_pDiskItem->ListPartitions(*now);
  *found = m_pDiskItem->GetTableFindings();
  if (rc != 0) {
    SetWhy(why, DiskName() + ": the partition table cannot be read: " + std::strerror(rc));
    return kErrInvalidParams;
  }
  return 0;
}

bool CMBRPartitionManager::IsLoadedTable(const std::vector<PartitionLayoutRecord>& now) {
  return m_pDiskItem->GetTotalSectors() == m_loadedTotalSectors &&
         now.size() == m_loadedRecords.size() &&
         std::equal(now.begin(), now.end(), m_loadedRecords.begin(), SameRecord);
}

int32_t CMBRPartitionManager::RefuseChangedTable(std::string* why) {
  SetWhy(why, DiskName() +
                  ": the partition table changed since the disks were read; reload the disks "
                  "and try again");
  return kErrInvalidParams;
}

void CMBRPartitionManager::Rebuild() {
  for (auto& [key, item] : m_items) m_retired.push_back(std::move(item));
  m_items.clear();
  m_cursorValid = false;
  Load();
}

int32_t CMBRPartitionManager::CheckCreate(int32_t fileSystemType, uint64_t startSector,
                                          uint64_t sectorCount, int32_t primary, std::string* why) {
  // Only the reading under the drive's lock decides: the planning read was
  // made without it and may have met a table another program was writing.
  std::vector<PartitionLayoutRecord> now;
  TableFindings found;
  if (int32_t rc = ReadTableAgain(why, &now, &found)) return rc;
  if (!found.IsTrusted()) {
    SetWhy(why, DamagedTableText(DiskName(), found.problems.front()));
    return kErrInvalidParams;
  }
  if (!IsLoadedTable(now)) {
    // A plan made on a sound table that is no longer there is refused. One
    // made on a reading that could not be trusted (a table being written)
    // is made again on this sound one: the chosen space must be free in it.
    if (m_loadedFindings.IsTrusted()) return RefuseChangedTable(why);
    Rebuild();
    if (!IsLoadedTable(now)) return RefuseChangedTable(why);
  }
  // The model describes this very table, which is sound.
  m_loadedFindings = found;
  if (!IsFreeSpace(startSector, sectorCount, primary)) {
    SetWhy(why, DiskName() + ": the chosen space is not unallocated");
    return kErrInvalidParams;
  }
  std::vector<PartitionLayoutRecord> plan;
  PlanLayoutRecords(fileSystemType, startSector, sectorCount, primary, plan);
  // A table that could not be written is refused now, before the new
  // volume is formatted, not after.
  MbrDiskFacts facts;
  facts.bytesPerSector = m_pDiskItem->GetBytesPerSector();
  facts.totalSectors = m_pDiskItem->GetTotalSectors();
  // (A table past sector 2^32 - 1 keeps its own message, given by the
  // table write.)
  if (ValidateMbrLayout(facts, plan) == kErrInvalidParams) {
    SetWhy(why, DiskName() + ": a " + (primary != 0 ? "primary" : "logical") +
                    " partition there would give a table that cannot be written (it would "
                    "overlap the extended partition or another entry)");
    return kErrInvalidParams;
  }
  std::string busy;
  if (!m_pDiskItem->KernelCanFollow(plan, &busy)) {
    SetWhy(why, busy);
    return kErrInvalidParams;
  }
  // Everything the new partition writes (its EBR, for a logical, and its
  // volume) lies in the piece of the gap it was given.
  if (!m_pDiskItem->NothingInUseOver(startSector, startSector + sectorCount - 1, &busy)) {
    SetWhy(why, busy);
    return kErrInvalidParams;
  }
  return 0;
}

int32_t CMBRPartitionManager::CheckFormat(uint64_t startSector, std::string* why) {
  std::vector<PartitionLayoutRecord> now;
  TableFindings found;
  if (int32_t rc = ReadTableAgain(why, &now, &found)) return rc;
  const auto at = [startSector](const std::vector<PartitionLayoutRecord>& records) {
    return std::find_if(records.begin(), records.end(),
                        [startSector](const auto& r) { return r.startSector == startSector; });
  };
  if (!IsLoadedTable(now)) {
    // A plan made on a reading that could not be trusted stands when the
    // partition itself is the same in the table as it is now.
    const auto loaded = at(m_loadedRecords);
    const auto current = at(now);
    if (m_loadedFindings.IsTrusted() || loaded == m_loadedRecords.end() || current == now.end() ||
        !SameRecord(*loaded, *current) || m_pDiskItem->GetTotalSectors() != m_loadedTotalSectors)
      return RefuseChangedTable(why);
  }
  const auto r = at(now);
  if (r != now.end()) {
    const uint64_t last = r->startSector + r->sectorCount - 1;
    if (found.IsRangeTrusted(r->startSector, last)) return 0;
    SetWhy(why, DiskName() +
                    ": sectors of this partition are also claimed by a damaged part of the "
                    "partition table, so it is not formatted: " +
                    found.problems.front());
    return kErrInvalidParams;
  }
  // A removable medium without a table is one volume the table does not list.
  if (now.empty() && startSector == 0 && found.IsTrusted()) return 0;
  SetWhy(why, DiskName() + ": no partition of the table starts at sector " +
                  std::to_string(startSector) + "; reload the disks and try again");
  return kErrInvalidParams;
}

}  // namespace zt
