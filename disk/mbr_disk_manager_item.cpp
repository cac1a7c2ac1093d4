/*
 * Ties one disk entry to its partition table: reads the table into layout records, writes records
 * back, and creates the partition manager that works on this item. Reading and writing both go
 * through the layout device, opened on demand, and both start by clearing the list of table
 * problems.
 */
#include "disk/mbr_disk_manager_item.h"

#include <cstring>

#include "base/diagnostics.h"
#include "disk/drive_layout_reader.h"
#include "disk/kernel_partition_sync.h"
#include "partition/mbr_table_writer.h"
#include "partition/partition_manager_factory.h"
#include "partition/partition_manger_interface.h"

namespace zt {

CMBRDiskManagerItem::CMBRDiskManagerItem(IDiskEntryInterface* entry, bool wholeDiskVolume)
    : m_entry(entry),
      m_storage(std::make_unique<CDiskStorage>(entry->GetDiskNumber())),
      m_layoutDevice(
          std::make_unique<LayoutDevice>(entry->GetDiskNumber(), entry->GetBytesPerSector())),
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
  m_tableProblems.clear();
  // A volume that fills the whole disk has no table to read, so the list stays empty and the
  // device is not opened here.
  if (m_wholeDiskVolume) return 0;
  if (uint32_t rc = m_layoutDevice->EnsureOpen()) return static_cast<int32_t>(rc);
  std::vector<std::string> problems;
  const int32_t rc =
      ReadDriveLayout(GetDiskNumber(), m_layoutDevice->Drive().path(), *m_layoutDevice,
                      GetBytesPerSector(), GetTotalSectors(), out, &problems);
  for (const std::string& p : problems) {
    const std::string line = m_layoutDevice->Drive().path() + ": " + p;
    // Passed as an argument, since a path or problem text containing % must not act as a format.
    Diag("%s", line.c_str());
    m_tableProblems.push_back(line);
  }
  return rc;
}

int32_t CMBRDiskManagerItem::WritePartitionLayout(std::vector<PartitionLayoutRecord> records) {
  m_tableProblems.clear();
  if (uint32_t rc = m_layoutDevice->EnsureOpen()) return static_cast<int32_t>(rc);
  MbrDiskFacts facts;
  facts.bytesPerSector = GetBytesPerSector();
  facts.totalSectors = GetTotalSectors();
  // The writer stores this value in sector 0, so taking it from the device keeps the disk's
  // signature.
  facts.diskSignature = m_layoutDevice->GetDiskSignature();
  facts.heads = GetTracksPerCylinder();
  facts.sectorsPerTrack = GetSectorsPerTrack();
  const int32_t rc = WriteMbrLayout(*m_layoutDevice, facts, records);
  if (rc != 0) return rc;
  DriveFile& drive = m_layoutDevice->Drive();
  // A failed flush returns before the kernel is told of the new partitions, although the sectors
  // were already written.
  if (uint32_t err = drive.Flush()) return static_cast<int32_t>(err);
  if (drive.isBlockDevice()) {
    // The table is on the disk; a kernel that was not told only means the
    // new partition has no node yet, which mounting will report.
    SyncKernelPartitions(drive.fd(), KernelSpecsFromLayout(records, GetBytesPerSector()),
                         &m_tableProblems);
  }
  return 0;
}

int32_t CMBRDiskManagerItem::CreatePartitionManager() {
  // The new manager is created before reset destroys the old one.
  m_partitionManager.reset(PartitionManagerFactory::Instance().Create(this));
  return 0;
}

}  // namespace zt
