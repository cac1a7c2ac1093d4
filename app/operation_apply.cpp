#include "app/operation_apply.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/diagnostics.h"
#include "base/error_table.h"
#include "disk/boot_config.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "disk/mount_point_list.h"
#include "disk/platform/drive_lock.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/table_findings.h"
#include "disk/volume_control.h"
#include "format/file_system_choice.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "partition/volume_mount.h"

namespace zt {

namespace {

// The sector size assumed for an item that reports none.
constexpr int32_t kDefaultSectorBytes = 512;
// The longest wait for the kernel to show a new partition's node, in ms.
constexpr int kPartitionSettleMs = 2000;

void ReportCode(IApplyReporter& reporter, const char* caption, int32_t code) {
  reporter.ShowError(caption, GetErrorMessage(code));
}

// "Failed to format volume", followed by the formatter's own message when
// its code has one of its own.
void ReportFormatFailure(IApplyReporter& reporter, const char* caption, int32_t formatResult) {
  const char* own = formatResult != kErrFormatVolume ? FindErrorMessage(formatResult) : nullptr;
  const std::string reason = own != nullptr ? own : "";
  reporter.ShowFormatError(caption, GetErrorMessage(kErrFormatVolume), reason);
}

int32_t BytesPerSectorOf(IPartitionManagerItemInterface* item) {
  const int32_t bps = item->GetBytesPerSector();
  return bps == 0 ? kDefaultSectorBytes : bps;
}

std::string DiskName(IDiskManagerItemInterface* disk) {
  return DiskNameForMessages(disk->GetDiskNumber(), disk->GetDrivePath());
}

// The lock text of the error table, and, for a lock another program holds,
// which disk it is (disk null: the drive could not be opened at all).
void ReportLocked(IApplyReporter& reporter, const char* caption, IDiskManagerItemInterface* disk) {
  std::string text = GetErrorMessage(kErrLockVolume);
  if (disk != nullptr) {
    text += ": " + DiskName(disk) + " is in use by another program; nothing was written";
  }
  reporter.ShowError(caption, text);
}

// Refuses a disk that refuses writes, before anything is tried on it: the
// code, reported, or 0 (also for no disk at all).
int32_t RefuseWriteProtected(IApplyReporter& reporter, const char* caption,
                             IDiskManagerItemInterface* disk) {
  if (disk == nullptr || !disk->IsWriteProtected()) return 0;
  ReportCode(reporter, caption, kErrWriteProtected);
  return kErrWriteProtected;
}

// Runs the formatter of the record's file system on target, with the
// reporter's progress; returns the formatter's result.
int32_t RunFormatter(IPartitionManagerItemInterface* target, const OperationRecord& record,
                     int32_t bps, IApplyReporter& reporter) {
  CFormat format;
  format.SetProgressCallback(reporter.FormatProgressCallback());
  return format.Format(target, record.m_strFileSystem.c_str(), record.m_strLabel.c_str(),
                       record.m_nClusterBytes / bps);
}

// The volume path the mount list knows for the partition at start (empty:
// none).
std::string VolumePathAt(int32_t diskNumber, uint64_t start, int32_t bps) {
  char volumePath[128] = {};
  MountPointList::Instance().FindVolumePath(
      static_cast<uint32_t>(diskNumber), static_cast<int64_t>(start * static_cast<uint64_t>(bps)),
      volumePath);
  volumePath[127] = '\0';
  return volumePath;
}

// The volume path names the volume itself; a trailing separator, where a
// path form carries one, is not part of the device's name.
std::string DevicePathOf(const std::string& volumePath) {
  std::string devicePath(volumePath);
  if (devicePath.back() == '\\' || devicePath.back() == '/') devicePath.pop_back();
  return devicePath;
}

// Opens and locks the volume's drive (the volume's lock is the whole
// drive's lock) and reads the table again under the lock: the partition
// must still be where the model says, and lie clear of anything a damaged
// table claims. 0 with *handle held; else the code, reported, with nothing
// held and the disks reloaded.
int32_t LockVolumeForFormat(const std::string& devicePath, IPartitionMangerInterface* manager,
                            uint64_t start, IDiskManagerItemInterface* disk,
                            IApplyReporter& reporter, VolumeHandle* handle) {
  int lockError = 0;
  *handle = OpenAndLockVolume(devicePath.c_str(), &lockError);
  if (!handle->IsValid()) {
    ReportLocked(reporter, kFormatCaption, lockError == EWOULDBLOCK ? disk : nullptr);
    reporter.ReloadDisks();
    return kErrLockVolume;
  }
  std::string why;
  if (int32_t rc = manager->CheckFormat(start, &why)) {
    reporter.ShowError(kFormatCaption, why);
    ReleaseVolume(*handle);
    reporter.ReloadDisks();
    return rc;
  }
  return 0;
}

// Takes the locked volume out of use; on failure the code, reported, with
// the lock released and the disks reloaded.
int32_t DismountLockedVolume(VolumeHandle& handle, IApplyReporter& reporter) {
  if (DismountVolume(handle) == 0) return 0;
  ReportCode(reporter, kFormatCaption, kErrDismountVolume);
  ReleaseVolume(handle);
  reporter.ReloadDisks();
  return kErrDismountVolume;
}

// Flushes the formatted volume and releases its lock. A volume whose
// sectors did not reach the medium is not formatted; a failure is
// reported. Returns the format's final result.
int32_t FlushAndReleaseVolume(VolumeHandle& handle, int32_t result, IApplyReporter& reporter) {
  if (result == 0 && handle.lockFd >= 0 && fsync(handle.lockFd) != 0) result = kErrFormatVolume;
  if (result != 0) ReportFormatFailure(reporter, kFormatCaption, result);
  ReleaseVolume(handle);
  return result;
}

// A formatted partition whose entry's type is outside the FAT and NTFS
// family gets the new file system's type, while the drive is still locked;
// the volume's own sectors reach the medium first. 0, or kErrFormatVolume,
// reported, with the lock released and the disks reloaded.
int32_t FitFormattedType(IDiskManagerItemInterface* disk, uint64_t start,
                         const OperationRecord& record, VolumeHandle& handle,
                         IApplyReporter& reporter) {
  if (disk == nullptr) return 0;
  int32_t rc = 0;
  if (handle.lockFd >= 0 && fsync(handle.lockFd) != 0) rc = errno;
  bool changed = false;
  if (rc == 0) {
    rc = disk->FitPartitionType(start, PartitionTypeForName(record.m_strFileSystem.c_str()),
                                &changed);
  }
  if (rc == 0) return 0;
  reporter.ShowError(kFormatCaption, DiskName(disk) +
                                         ": the volume was formatted, but its partition type could "
                                         "not be written: " +
                                         std::strerror(rc));
  ReleaseVolume(handle);
  reporter.ReloadDisks();
  return kErrFormatVolume;
}

// Gives a formatted volume its letter back ('*': none to give). When it
// gets it neither way, that is said, since the volume is no longer where it
// was: kErrMountVolume, reported; else 0.
int32_t RestoreVolumeLetter(char letter, int32_t diskNumber, int32_t partitionNumber,
                            const std::string& volumePath, IApplyReporter& reporter) {
  if (letter == '*') return 0;
  if (MountPartition(letter, diskNumber, partitionNumber) ||
      SetVolumeMountPoint(letter, volumePath.c_str()))
    return 0;
  ReportCode(reporter, kFormatCaption, kErrMountVolume);
  return kErrMountVolume;
}

void LogCreateRecord(const OperationRecord& record) {
  Diag("m_fileSystemType = %d", record.m_fileSystemType);
  Diag("startSector = %llu", static_cast<unsigned long long>(record.startSector));
  Diag("m_n64SectorCount = %llu", static_cast<unsigned long long>(record.m_n64SectorCount));
  if (record.m_bPrimary) Diag("true");
  Diag("letter %c", record.m_cDriveLetter ? record.m_cDriveLetter : ' ');
}

// What must hold before a create locks anything: a gap of a listed disk,
// at most one partition on removable media, a disk that takes writes.
// 0, or the code, reported.
int32_t CheckCreateTarget(IPartitionMangerInterface* manager, IDiskManagerItemInterface* disk,
                          IApplyReporter& reporter) {
  if (!disk || !disk->GetDiskEntry()) {
    // A record without a gap of a listed disk: nothing can be created.
    ReportCode(reporter, kCreateCaption, kErrInvalidParams);
    return kErrInvalidParams;
  }
  if (disk->GetDiskEntry()->GetDiskType() == kDiskTypeRemovableMedia &&
      manager->GetItemCount() > 0) {
    ReportCode(reporter, kCreateCaption, kErrRemovableOnePartition);
    return kErrRemovableOnePartition;
  }
  return RefuseWriteProtected(reporter, kCreateCaption, disk);
}

// Locks the whole drive and reads the table again under the lock: the
// record's partition must still fit. 0 with *lock held; else the code,
// reported, with nothing held (the disks are reloaded after a refused
// check).
int32_t LockDriveForCreate(const OperationRecord& record, IPartitionMangerInterface* manager,
                           IDiskManagerItemInterface* disk, IApplyReporter& reporter,
                           DriveLock* lock) {
  int lockError = 0;
  *lock = LockDrive(disk->GetDrivePath(), kDriveLockWait, &lockError);
  if (!lock->IsHeld()) {
    ReportLocked(reporter, kCreateCaption, lockError == EWOULDBLOCK ? disk : nullptr);
    return kErrLockVolume;
  }
  std::string why;
  if (int32_t rc = manager->CheckCreate(record.m_fileSystemType, record.startSector,
                                        record.m_n64SectorCount, record.m_bPrimary, &why)) {
    reporter.ShowError(kCreateCaption, why + "; nothing was written");
    lock->Release();
    reporter.ReloadDisks();
    return rc;
  }
  return 0;
}

// Writes the new partition's entry into the table and checks that the
// kernel took it. 0, or the code, reported: the table's own code, or
// kErrInvalidParams for a table the kernel does not show.
int32_t WriteCreatedPartition(const OperationRecord& record, IPartitionMangerInterface* manager,
                              IDiskManagerItemInterface* disk, IApplyReporter& reporter) {
  const int32_t code =
      manager->CreatePartition(record.m_fileSystemType, record.startSector, record.m_n64SectorCount,
                               record.m_bPrimary, record.m_cDriveLetter);
  if (code != 0) {
    ReportCode(reporter, kCreateCaption, code);
    return code < 0 ? code : kErrInvalidParams;
  }
  if (const std::string apart = disk->KernelSyncProblem(); !apart.empty()) {
    // The table is written, but the kernel's partitions are not those of
    // the table: never left so without a word.
    reporter.ShowError(
        kCreateCaption,
        "The partition table was written, but the kernel could not be told: " + apart);
    return kErrInvalidParams;
  }
  return 0;
}

// Where a created partition is found afterwards: its data's first sector
// (after a logical partition's hidden sectors), its number and its disk's
// (-1 each when its manager does not know it).
struct CreatedPlace {
  uint64_t dataStart = 0;
  int32_t partitionNumber = -1;
  int32_t diskNumber = -1;
};

CreatedPlace PlaceOfCreated(const OperationRecord& record,
                            IPartitionManagerItemInterface* newItem) {
  CreatedPlace place;
  place.dataStart = record.startSector;
  if (!newItem->IsPrimary() && newItem->GetPartitionEntry()) {
    place.dataStart += newItem->GetPartitionEntry()->GetHiddenSectors();
  }
  IPartitionMangerInterface* newManager = newItem->GetPartitionManager();
  place.partitionNumber = newManager ? newManager->GetPartitionNumber(place.dataStart) : -1;
  place.diskNumber = newManager ? newManager->GetDiskNumber() : -1;
  return place;
}

// Gives the created partition the record's letter; '*' asks for no letter
// at all, so there is nothing to assign or report. 0, or kErrMountVolume,
// reported.
int32_t AssignCreatedLetter(char letter, const CreatedPlace& place, IApplyReporter& reporter) {
  if (place.partitionNumber < 0 || place.diskNumber < 0 || letter == '*') return 0;
  if (MountPartition(letter, place.diskNumber, place.partitionNumber)) return 0;
  ReportCode(reporter, kCreateCaption, kErrMountVolume);
  return kErrMountVolume;
}

// boot.ini names partitions by number: where it is in use (IsVistaOrLater
// 0), a partition created before other volumes of the disk renumbers them
// there.
void UpdateBootConfigAfter(const CreatedPlace& place, int32_t bps) {
  if (!IsVistaOrLater() &&
      MountPointList::Instance().HasVolumeAfter(
          static_cast<uint32_t>(place.diskNumber),
          static_cast<int64_t>(place.dataStart * static_cast<uint64_t>(bps)))) {
    UpdateBootIni();
  }
}

// Waits for the kernel to show the new partition's node: the settle time
// ends as soon as it is there (an image has none to wait for).
void WaitForPartitionNode(const std::string& drivePath, int32_t partitionNumber,
                          IApplyReporter& reporter) {
  reporter.WaitUntil(kPartitionSettleMs, [&] {
    return partitionNumber < 0 || KernelShowsPartition(drivePath, partitionNumber);
  });
}

}  // namespace

bool CanCreateInGap(IPartitionManagerItemInterface* gap) {
  if (!gap || !gap->GetPartitionManager()) return false;
  IPartitionMangerInterface* manager = gap->GetPartitionManager();
  return manager->CanCreatePrimary() || manager->CanCreateLogical(gap->GetStartSector());
}

int32_t ApplyFormat(const OperationRecord& record, IApplyReporter& reporter) {
  IPartitionManagerItemInterface* item = record.m_pPartitionItem;
  if (!item || !item->GetPartitionManager()) return kApplyNothingDone;
  const int32_t bps = BytesPerSectorOf(item);
  const uint64_t start = item->GetStartSector();
  IPartitionMangerInterface* manager = item->GetPartitionManager();
  const int32_t partitionNumber = manager->GetPartitionNumber(start);
  const int32_t diskNumber = manager->GetDiskNumber();
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(diskNumber);

  const std::string volumePath = VolumePathAt(diskNumber, start, bps);
  if (volumePath.empty()) return kApplyNothingDone;
  if (int32_t rc = RefuseWriteProtected(reporter, kFormatCaption, disk)) return rc;

  // The lock is held until the formatted volume is flushed.
  VolumeHandle handle;
  if (int32_t rc =
          LockVolumeForFormat(DevicePathOf(volumePath), manager, start, disk, reporter, &handle))
    return rc;
  const char letter = item->GetDriveLetter();
  Diag("format: volume %s on %s at byte %llu", volumePath.c_str(), handle.drivePath.c_str(),
       static_cast<unsigned long long>(handle.offset));
  if (int32_t rc = DismountLockedVolume(handle, reporter)) return rc;

  int32_t result = RunFormatter(item, record, bps, reporter);
  if (result == 0) {
    if (int32_t rc = FitFormattedType(disk, start, record, handle, reporter)) return rc;
  }
  result = FlushAndReleaseVolume(handle, result, reporter);

  int32_t code = result == 0 ? 0 : kErrFormatVolume;
  if (result == 0)
    code = RestoreVolumeLetter(letter, diskNumber, partitionNumber, volumePath, reporter);
  reporter.ReloadDisks();
  return code;
}

int32_t ApplyCreate(const OperationRecord& record, IApplyReporter& reporter) {
  LogCreateRecord(record);
  IPartitionManagerItemInterface* item = record.m_pPartitionItem;
  IPartitionMangerInterface* manager = item ? item->GetPartitionManager() : nullptr;
  IDiskManagerItemInterface* disk =
      manager ? DiskManager::Instance().FindDiskItem(manager->GetDiskNumber()) : nullptr;
  if (int32_t rc = CheckCreateTarget(manager, disk, reporter)) return rc;

  // The whole drive is locked before the table is read again, and stays
  // locked until the new table is flushed and the kernel has been told.
  DriveLock lock;
  if (int32_t rc = LockDriveForCreate(record, manager, disk, reporter, &lock)) return rc;
  const int32_t bps = BytesPerSectorOf(item);
  std::unique_ptr<IPartitionManagerItemInterface> newItem(manager->AddPendingPartition(
      record.m_fileSystemType, record.startSector, record.m_n64SectorCount, record.m_bPrimary,
      record.m_cDriveLetter));
  if (!newItem) {
    ReportCode(reporter, kCreateCaption, kErrInvalidParams);
    reporter.ReloadDisks();
    return kErrInvalidParams;
  }

  if (const int32_t formatResult = RunFormatter(newItem.get(), record, bps, reporter)) {
    // The table is left as it was: what the formatter left lies in free
    // space, which no entry describes.
    ReportFormatFailure(reporter, kCreateCaption, formatResult);
    newItem.reset();
    lock.Release();
    reporter.ReloadDisks();
    return kErrFormatVolume;
  }
  int32_t result = WriteCreatedPartition(record, manager, disk, reporter);
  lock.Release();

  const CreatedPlace place = PlaceOfCreated(record, newItem.get());
  const int32_t letterResult = AssignCreatedLetter(record.m_cDriveLetter, place, reporter);
  if (result == 0) result = letterResult;
  UpdateBootConfigAfter(place, bps);
  newItem.reset();
  WaitForPartitionNode(disk->GetDrivePath(), place.partitionNumber, reporter);
  reporter.ReloadDisks();
  return result;
}

}  // namespace zt
