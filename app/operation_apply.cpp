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
  int32_t count = 0;
  const ErrorTableEntry* table = ErrorTable(&count);
  std::string reason;
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].code == formatResult && formatResult != kErrFormatVolume)
      reason = table[i].message;
  }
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

  char volumePath[128] = {};
  MountPointList::Instance().FindVolumePath(
      static_cast<uint32_t>(diskNumber), static_cast<int64_t>(start * static_cast<uint64_t>(bps)),
      volumePath);
  volumePath[127] = '\0';
  if (volumePath[0] == '\0') return kApplyNothingDone;
  // The volume path names the volume itself; a trailing separator, where a
  // path form carries one, is not part of the device's name.
  std::string devicePath(volumePath);
  if (devicePath.back() == '\\' || devicePath.back() == '/') devicePath.pop_back();

  // Nothing is tried on a disk that refuses writes.
  if (disk != nullptr && disk->IsWriteProtected()) {
    ReportCode(reporter, kFormatCaption, kErrWriteProtected);
    return kErrWriteProtected;
  }

  // The volume's lock is the whole drive's lock; it is held until the
  // formatted volume is flushed.
  int lockError = 0;
  VolumeHandle handle = OpenAndLockVolume(devicePath.c_str(), &lockError);
  if (!handle.IsValid()) {
    ReportLocked(reporter, kFormatCaption, lockError == EWOULDBLOCK ? disk : nullptr);
    reporter.ReloadDisks();
    return kErrLockVolume;
  }
  // Under the lock the table is read again: the partition must still be
  // where the model says, and lie clear of anything a damaged table claims.
  std::string why;
  if (int32_t rc = manager->CheckFormat(start, &why)) {
    reporter.ShowError(kFormatCaption, why);
    ReleaseVolume(handle);
    reporter.ReloadDisks();
    return rc;
  }
  const char letter = item->GetDriveLetter();
  Diag("format: volume %s on %s at byte %llu", volumePath, handle.drivePath.c_str(),
       static_cast<unsigned long long>(handle.offset));
  if (DismountVolume(handle) != 0) {
    ReportCode(reporter, kFormatCaption, kErrDismountVolume);
    ReleaseVolume(handle);
    reporter.ReloadDisks();
    return kErrDismountVolume;
  }

  int32_t result;
  {
    CFormat format;
    format.SetProgressCallback(reporter.FormatProgressCallback());
    result = format.Format(item, record.m_strFileSystem.c_str(), record.m_strLabel.c_str(),
                           record.m_nClusterBytes / bps);
  }
  // A volume whose sectors did not reach the medium is not formatted.
  if (result == 0 && handle.lockFd >= 0 && fsync(handle.lockFd) != 0) result = kErrFormatVolume;
  if (result != 0) ReportFormatFailure(reporter, kFormatCaption, result);
  ReleaseVolume(handle);

  int32_t code = result == 0 ? 0 : kErrFormatVolume;
  if (result == 0 && letter != '*') {
    // The volume was formatted; when it cannot get its letter back either
    // way, that is said, since it is no longer where it was.
    if (!MountPartition(letter, diskNumber, partitionNumber) &&
        !SetVolumeMountPoint(letter, volumePath)) {
      ReportCode(reporter, kFormatCaption, kErrMountVolume);
      code = kErrMountVolume;
    }
  }
  reporter.ReloadDisks();
  return code;
}

int32_t ApplyCreate(const OperationRecord& record, IApplyReporter& reporter) {
  Diag("m_fileSystemType = %d", record.m_fileSystemType);
  Diag("startSector = %llu", static_cast<unsigned long long>(record.startSector));
  Diag("m_n64SectorCount = %llu", static_cast<unsigned long long>(record.m_n64SectorCount));
  if (record.m_bPrimary) Diag("true");
  Diag("letter %c", record.m_cDriveLetter ? record.m_cDriveLetter : ' ');

  IPartitionManagerItemInterface* item = record.m_pPartitionItem;
  IPartitionMangerInterface* manager = item ? item->GetPartitionManager() : nullptr;
  IDiskManagerItemInterface* disk =
      manager ? DiskManager::Instance().FindDiskItem(manager->GetDiskNumber()) : nullptr;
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
  // Nothing is tried on a disk that refuses writes.
  if (disk->IsWriteProtected()) {
    ReportCode(reporter, kCreateCaption, kErrWriteProtected);
    return kErrWriteProtected;
  }
  // The whole drive is locked before the table is read again, and stays
  // locked until the new table is flushed and the kernel has been told.
  int lockError = 0;
  DriveLock lock = LockDrive(disk->GetDrivePath(), kDriveLockWait, &lockError);
  if (!lock.IsHeld()) {
    ReportLocked(reporter, kCreateCaption, lockError == EWOULDBLOCK ? disk : nullptr);
    return kErrLockVolume;
  }
  std::string why;
  if (int32_t rc = manager->CheckCreate(record.m_fileSystemType, record.startSector,
                                        record.m_n64SectorCount, record.m_bPrimary, &why)) {
    reporter.ShowError(kCreateCaption, why + "; nothing was written");
    lock.Release();
    reporter.ReloadDisks();
    return rc;
  }
  const int32_t bps = BytesPerSectorOf(item);
  std::unique_ptr<IPartitionManagerItemInterface> newItem(manager->AddPendingPartition(
      record.m_fileSystemType, record.startSector, record.m_n64SectorCount, record.m_bPrimary,
      record.m_cDriveLetter));
  if (!newItem) {
    ReportCode(reporter, kCreateCaption, kErrInvalidParams);
    reporter.ReloadDisks();
    return kErrInvalidParams;
  }

  int32_t formatResult;
  {
    CFormat format;
    format.SetProgressCallback(reporter.FormatProgressCallback());
    formatResult = format.Format(newItem.get(), record.m_strFileSystem.c_str(),
                                 record.m_strLabel.c_str(), record.m_nClusterBytes / bps);
  }
  if (formatResult != 0) {
    // The table is left as it was: what the formatter left lies in free
    // space, which no entry describes.
    ReportFormatFailure(reporter, kCreateCaption, formatResult);
    newItem.reset();
    lock.Release();
    reporter.ReloadDisks();
    return kErrFormatVolume;
  }

  int32_t result = 0;
  const int32_t code =
      manager->CreatePartition(record.m_fileSystemType, record.startSector, record.m_n64SectorCount,
                               record.m_bPrimary, record.m_cDriveLetter);
  if (code != 0) {
    ReportCode(reporter, kCreateCaption, code);
    result = code < 0 ? code : kErrInvalidParams;
  } else if (const std::string apart = disk->KernelSyncProblem(); !apart.empty()) {
    // The table is written, but the kernel's partitions are not those of
    // the table: never left so without a word.
    reporter.ShowError(
        kCreateCaption,
        "The partition table was written, but the kernel could not be told: " + apart);
    result = kErrInvalidParams;
  }
  lock.Release();

  uint64_t dataStart = record.startSector;
  if (!newItem->IsPrimary() && newItem->GetPartitionEntry()) {
    dataStart += newItem->GetPartitionEntry()->GetHiddenSectors();
  }
  IPartitionMangerInterface* newManager = newItem->GetPartitionManager();
  const int32_t partitionNumber = newManager ? newManager->GetPartitionNumber(dataStart) : -1;
  const int32_t diskNumber = newManager ? newManager->GetDiskNumber() : -1;
  // '*' asks for no letter at all, so there is nothing to assign or report.
  if (partitionNumber >= 0 && diskNumber >= 0 && record.m_cDriveLetter != '*') {
    if (!MountPartition(record.m_cDriveLetter, diskNumber, partitionNumber)) {
      ReportCode(reporter, kCreateCaption, kErrMountVolume);
      if (result == 0) result = kErrMountVolume;
    }
  }

  if (!IsVistaOrLater() && MountPointList::Instance().HasVolumeAfter(
                               static_cast<uint32_t>(diskNumber),
                               static_cast<int64_t>(dataStart * static_cast<uint64_t>(bps)))) {
    UpdateBootIni();
  }
  newItem.reset();
  // The settle time ends as soon as the new partition's node is there (an
  // image has none to wait for).
  const std::string drivePath = disk->GetDrivePath();
  reporter.WaitUntil(kPartitionSettleMs, [&] {
    return partitionNumber < 0 || KernelShowsPartition(drivePath, partitionNumber);
  });
  reporter.ReloadDisks();
  return result;
}

}  // namespace zt
