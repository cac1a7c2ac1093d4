// One usable drive of the disk list: its entry, whole-disk storage, table
// access and partition manager. Owned by DiskManager; dead after Refresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_spec.h"
#include "disk/partition_layout_record.h"
#include "disk/table_findings.h"

namespace zt {

class IDeviceOperateInterface;
class IDiskEntryInterface;
class IPartitionMangerInterface;

class IDiskManagerItemInterface {
 public:
  virtual ~IDiskManagerItemInterface() = default;
  virtual uint64_t GetTotalSectors() const = 0;
  virtual uint64_t GetFirstSector() const = 0;
  virtual uint64_t GetLastSector() const = 0;
  virtual int32_t GetBytesPerSector() const = 0;
  virtual int32_t GetReserved() const = 0;
  virtual int32_t GetDiskNumber() const = 0;
  virtual int32_t GetDiskType() const = 0;

  // Reads the MBR and EBR chain: real partitions only, in table order.
  // 0 or an errno.
  virtual int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) = 0;

  // Writes the whole MBR layout (records in increasing start sector).
  // 0, -3 when write-protected, another negative code of the error table for
  // a layout refused before writing, or an errno.
  virtual int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) = 0;

  virtual int32_t CreatePartitionManager() = 0;
  virtual IPartitionMangerInterface* GetPartitionManager() = 0;
  virtual IDiskEntryInterface* GetDiskEntry() = 0;
  virtual IDeviceOperateInterface* GetStorage() = 0;

  // What keeps writes safe, beyond the drive layout itself.

  // What the latest reading of the table found wrong, and the sectors it
  // claims without being trusted about them. A disk whose table is not
  // fully trusted gets no partition table written by this program. The
  // default is a sound table.
  virtual const TableFindings& GetTableFindings() const;
  bool IsTableTrusted() const { return GetTableFindings().IsTrusted(); }
  // The first finding, empty for a trusted table.
  std::string FirstTableProblem() const;

  // Whether the drive refuses writes: a read-only device or image, or an
  // image file whose permissions let nobody write it.
  virtual bool IsWriteProtected() { return false; }
  // The image file or device node, for messages; empty when unknown.
  virtual std::string GetDrivePath() const { return std::string(); }
  // The drive the item stands for, which everything reading or writing it
  // opens. The default is no drive (an empty path): opening it fails.
  virtual const DriveSpec& GetDrive() const;

  // Whether the kernel can be told records once they are the table: no
  // partition it lists that they would remove or renumber is in use. false
  // with why naming the busy partitions. The default is true.
  virtual bool KernelCanFollow(const std::vector<PartitionLayoutRecord>& records, std::string* why);
  // Whether sectors first..last may be written: no other device showing
  // some of them (a loop device set up over part of an image) is in use.
  // false with why naming it. The default is true.
  virtual bool NothingInUseOver(uint64_t firstSector, uint64_t lastSector, std::string* why);
  // What the last WritePartitionLayout wrote but could not tell the kernel
  // (the table and the kernel's partitions are apart); empty when nothing.
  virtual std::string KernelSyncProblem() const { return std::string(); }
  // Why the last WritePartitionLayout failed, as the second line of its
  // message: the disk, the sector or call, the system's reason, and whether
  // the table on the disk was changed. Empty when it did not fail, or was
  // refused before anything was tried.
  virtual std::string LayoutWriteFailure() const { return std::string(); }
  // Flushes what was written to the drive to its medium. 0 or an errno,
  // with the failure described as for LayoutWriteFailure in *why.
  virtual uint32_t FlushDrive(std::string* why) {
    (void)why;
    return 0;
  }

  // After a format: gives the entry of the partition at startSector the type
  // byte type unless its type is of the FAT and NTFS family, then flushes
  // and tells the kernel. Only that byte changes. 0 with *changed (also
  // when no entry lists the partition, as on a medium without a table, and
  // on a table that is not fully trusted, which is never written), or an
  // errno. The default changes nothing.
  virtual int32_t FitPartitionType(uint64_t startSector, uint8_t type, bool* changed) {
    (void)startSector;
    (void)type;
    *changed = false;
    return 0;
  }
};

}  // namespace zt
