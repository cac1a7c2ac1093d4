#include "partition/mbr_disk_manager_item.h"

#include <cstring>

#include "base/diagnostics.h"
#include "disk/drive_layout_reader.h"
#include "disk/mbr_table_writer.h"
#include "disk/partition_type_fit.h"
#include "disk/platform/busy_over_range.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/table_findings.h"
#include "partition/partition_manager_factory.h"
#include "partition/partition_manger_interface.h"

namespace zt {

CMBRDiskManagerItem::CMBRDiskManagerItem(IDiskEntryInterface* entry, const DriveSpec& drive,
                                         bool wholeDiskVolume)
    : m_entry(entry),
      m_drive(drive),
      m_storage(std::make_unique<CDiskStorage>(entry->GetDiskNumber(), m_drive)),
      m_layoutDevice(std::make_unique<LayoutDevice>(entry->GetDiskNumber(), m_drive,
                                                    entry->GetBytesPerSector())),
      m_wholeDiskVolume(wholeDiskVolume) {}

CMBRDiskManagerItem::~CMBRDiskManagerItem() {
  // The partition manager goes first: its items may still ask this item
  // (and so the entry) for facts while they are destroyed.
  m_partitionManager.reset();
  m_layoutDevice.reset();
  m_storage.reset();
  m_entry.reset();
}

int32_t CMBRDiskManagerItem::ListPartitions(std::vector<PartitionLayoutRecord>& out) {
  out.clear();
  m_findings = TableFindings();
  if (m_wholeDiskVolume) return 0;
  if (uint32_t rc = m_layoutDevice->EnsureOpen()) {
    // A table that cannot be read cannot be trusted either.
    m_findings.problems.push_back(std::string("the partition table cannot be read: ") +
                                  std::strerror(static_cast<int>(rc)));
    return static_cast<int32_t>(rc);
  }
  const int32_t rc =
      ReadDriveLayout(GetDiskNumber(), m_layoutDevice->Drive().Path(), *m_layoutDevice,
                      GetBytesPerSector(), GetTotalSectors(), out, &m_findings);
  if (rc != 0 && m_findings.problems.empty()) {
    m_findings.problems.push_back(std::string("the partition table cannot be read: ") +
                                  std::strerror(rc));
  }
  for (const std::string& p : m_findings.problems) {
    Diag("%s: %s", m_layoutDevice->Drive().Path().c_str(), p.c_str());
  }
  return rc;
}

std::vector<std::string> CMBRDiskManagerItem::TableProblems() const {
  std::vector<std::string> lines;
  for (const std::string& p : m_findings.problems) lines.push_back(GetDrivePath() + ": " + p);
  lines.insert(lines.end(), m_writeProblems.begin(), m_writeProblems.end());
  return lines;
}

bool CMBRDiskManagerItem::IsWriteProtected() {
  if (m_layoutDevice->EnsureOpen() != 0) return false;
  return m_layoutDevice->Drive().IsReadOnly();
}

std::string CMBRDiskManagerItem::GetDrivePath() const {
  const std::string& opened = m_layoutDevice->Drive().Path();
  if (!opened.empty()) return opened;
  return m_drive.path;
}

namespace {

// "disk N (PATH): " for the messages below.
std::string DiskPrefix(const CMBRDiskManagerItem& item) {
  return DiskNameForMessages(item.GetDiskNumber(), item.GetDrivePath()) + ": ";
}

// What a layout write that stopped at failure left on the disk. Nothing
// before the failed step was a table sector of the disk: the table is as it
// was. EBRs written before it are in place, the MBR is not: the MBR still
// points at the old table, but the chain it leads to may already hold a
// new link.
std::string LeftOnDisk(const MbrWriteFailure& failure) {
  if (failure.sectorsWritten == 0) return "the partition table on the disk was not changed";
  return "the partition table on the disk may be partly changed (" +
         std::to_string(failure.sectorsWritten) +
         " extended boot record(s) written, the MBR not); reload the disks";
}

}  // namespace

int32_t CMBRDiskManagerItem::WritePartitionLayout(std::vector<PartitionLayoutRecord> records) {
  m_writeProblems.clear();
  m_writeFailure.clear();
  if (uint32_t rc = m_layoutDevice->EnsureOpen()) {
    m_writeFailure = DiskPrefix(*this) +
                     "opening the drive failed: " + std::strerror(static_cast<int>(rc)) +
                     "; the partition table on the disk was not changed";
    return static_cast<int32_t>(rc);
  }
  MbrDiskFacts facts;
  facts.bytesPerSector = GetBytesPerSector();
  facts.totalSectors = GetTotalSectors();
  facts.diskSignature = m_layoutDevice->GetDiskSignature();
  facts.heads = GetTracksPerCylinder();
  facts.sectorsPerTrack = GetSectorsPerTrack();
  MbrWriteFailure failure;
  const int32_t rc = WriteMbrLayout(*m_layoutDevice, facts, records, &failure);
  if (rc != 0) {
    if (!failure.step.empty()) {
      m_writeFailure = DiskPrefix(*this) + failure.step +
                       " failed: " + std::strerror(failure.error) + "; " + LeftOnDisk(failure);
    }
    return rc;
  }
  DriveFile& drive = m_layoutDevice->Drive();
  if (uint32_t err = drive.Flush()) {
    m_writeFailure = "The partition table was written, but flushing " +
                     DiskNameForMessages(GetDiskNumber(), GetDrivePath()) +
                     " failed: " + std::strerror(static_cast<int>(err)) +
                     "; the new table may not have reached the disk";
    return static_cast<int32_t>(err);
  }
  // The table is on the disk whatever the kernel answers; what it could not
  // be told stays in m_writeProblems for the caller to report. Every block
  // device that shows this table is told: the drive, a loop device over the
  // image.
  SyncMediumPartitions(drive.Fd(), drive.Path(),
                       KernelSpecsFromLayout(records, GetBytesPerSector()), &m_writeProblems);
  return 0;
}

uint32_t CMBRDiskManagerItem::FlushDrive(std::string* why) {
  uint32_t rc = m_layoutDevice->EnsureOpen();
  const char* step = "opening the drive";
  if (rc == 0) {
    rc = m_layoutDevice->Drive().Flush();
    step = "flushing the drive";
  }
  if (rc != 0 && why != nullptr)
    *why = DiskPrefix(*this) + step + " failed: " + std::strerror(static_cast<int>(rc));
  return rc;
}

bool CMBRDiskManagerItem::KernelCanFollow(const std::vector<PartitionLayoutRecord>& records,
                                          std::string* why) {
  if (m_layoutDevice->EnsureOpen() != 0) return true;  // the write itself will fail
  DriveFile& drive = m_layoutDevice->Drive();
  // Whichever device shows this table (the drive, a loop device over the
  // image), a partition in use there cannot be let go.
  const std::vector<std::string> busy = BusyMediumPartitionsInTheWay(
      drive.Fd(), drive.Path(), KernelSpecsFromLayout(records, GetBytesPerSector()));
  if (busy.empty()) return true;
  if (why != nullptr) {
    std::string list;
    for (const std::string& b : busy) list += (list.empty() ? "" : ", ") + b;
    *why = DiskNameForMessages(GetDiskNumber(), GetDrivePath()) +
           ": the new table would renumber or remove " + list +
           ", which the kernel cannot let go while it is in use; unmount it first";
  }
  return false;
}

bool CMBRDiskManagerItem::NothingInUseOver(uint64_t firstSector, uint64_t lastSector,
                                           std::string* why) {
  const uint64_t bps = static_cast<uint64_t>(GetBytesPerSector());
  const std::vector<std::string> busy =
      BusyDevicesOverRange(GetDrivePath(), firstSector * bps, (lastSector + 1) * bps - 1, {});
  if (busy.empty()) return true;
  if (why != nullptr) {
    *why = DiskNameForMessages(GetDiskNumber(), GetDrivePath()) + ": " + busy.front() +
           " shows sectors the new partition would be written to; unmount it first";
  }
  return false;
}

std::string CMBRDiskManagerItem::KernelSyncProblem() const {
  return m_writeProblems.empty() ? std::string() : m_writeProblems.front();
}

int32_t CMBRDiskManagerItem::FitPartitionType(uint64_t startSector, uint8_t type, bool* changed) {
  *changed = false;
  std::vector<PartitionLayoutRecord> records;
  if (int32_t rc = ListPartitions(records)) return rc;
  // A table that cannot be fully read gets no write at all, not even of a
  // sound entry's type byte.
  if (!m_findings.IsTrusted()) return 0;
  for (const PartitionLayoutRecord& r : records) {
    if (r.startSector != startSector) continue;
    if (uint32_t rc = FitPartitionTypeByte(*m_layoutDevice, GetBytesPerSector(), r, type, changed))
      return static_cast<int32_t>(rc);
    if (!*changed) return 0;
    DriveFile& drive = m_layoutDevice->Drive();
    if (uint32_t rc = drive.Flush()) return static_cast<int32_t>(rc);
    return static_cast<int32_t>(AnnounceTableChange(drive.Fd()));
  }
  return 0;
}

int32_t CMBRDiskManagerItem::CreatePartitionManager() {
  m_partitionManager.reset(PartitionManagerFactory::Instance().Create(this));
  return 0;
}

}  // namespace zt
