#include "app/operation_apply.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/apply_exit.h"
#include "app/partition_choices.h"
#include "base/diagnostics.h"
#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "base/printable_text.h"
#include "disk/boot_config.h"
#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_type.h"
#include "disk/mount_point_list.h"
#include "disk/platform/drive_lock.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/shown_disk_number.h"
#include "disk/table_findings.h"
#include "disk/volume_control.h"
#include "format/file_system_choice.h"
#include "format/format_failure.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/file_system_item_interface.h"
#include "partition/file_system_type.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "partition/volume_mount.h"

namespace zt {

namespace {

// The longest wait for the kernel to show a new partition's node, in ms.
constexpr int kPartitionSettleMs = 2000;

void ReportCode(IApplyReporter& reporter, const char* caption, int32_t code) {
  reporter.ShowError(caption, GetErrorMessage(code));
}

// The text of code, and below it the cause when there is one. Paths and
// other text in the cause may come from the user: their control characters
// are shown escaped.
void ReportWithCause(IApplyReporter& reporter, const char* caption, int32_t code,
                     const std::string& cause) {
  std::string text = GetErrorMessage(code);
  // Appended piece by piece: GCC's Release build warns falsely (-Wrestrict)
  // about "..." + std::string here.
  if (!cause.empty()) {
    text += '\n';
    text += PrintableText(cause);
  }
  reporter.ShowError(caption, text);
}

// "Failed to format volume", followed by the formatter's own message when
// its code has one of its own, and below that the cause when there is one.
void ReportFormatFailure(IApplyReporter& reporter, const char* caption, int32_t formatResult,
                         const std::string& cause) {
  const char* own = formatResult != kErrFormatVolume ? FindErrorMessage(formatResult) : nullptr;
  std::string reason = own != nullptr ? own : "";
  if (!cause.empty()) {
    if (!reason.empty()) reason += '\n';
    reason += PrintableText(cause);
  }
  reporter.ShowFormatError(caption, GetErrorMessage(kErrFormatVolume), reason);
}

std::string DiskName(IDiskManagerItemInterface* disk) {
  return DiskNameForMessages(disk->GetDiskNumber(), disk->GetDrivePath());
}

// "disk N (PATH): " for a cause line; nothing when the disk is not known.
std::string CausePrefix(IDiskManagerItemInterface* disk) {
  return disk != nullptr ? DiskName(disk) + ": " : std::string();
}

// The cause of a failed format of an existing partition: which disk, which
// call at which sector, the system's reason, and what the partition holds
// now. Empty when the formatter failed without a disk call.
std::string FormatCause(IDiskManagerItemInterface* disk, const FormatFailure& failure) {
  if (!failure.Happened()) return std::string();
  return CausePrefix(disk) + FormatFailureCallText(failure) + "; " +
         FormatFailureLeftText(failure.left);
}

// The same for the format inside a create: whatever it left lies in free
// space, since the table is written only after the format.
std::string CreateFormatCause(IDiskManagerItemInterface* disk, const FormatFailure& failure) {
  if (!failure.Happened()) return std::string();
  return CausePrefix(disk) + FormatFailureCallText(failure) +
         "; the partition table on the disk was not changed";
}

// The lock text of the error table, and, for a lock another program holds,
// which disk it is (disk null: the drive could not be opened at all) and,
// when it holds the disk's medium through another path (a loop device over
// the image, the image under the loop device), that path.
void ReportLocked(IApplyReporter& reporter, const char* caption, IDiskManagerItemInterface* disk,
                  const std::string& heldThrough) {
  std::string text = GetErrorMessage(kErrLockVolume);
  if (disk != nullptr) {
    text += ": " + DiskName(disk) + " is in use by another program";
    if (!heldThrough.empty()) text += " through " + heldThrough;
    text += "; nothing was written";
  }
  reporter.ShowError(caption, PrintableText(text));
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
// reporter's progress and phases; returns the formatter's result, and in *failure the
// disk call that ended a failed format.
int32_t RunFormatter(IPartitionManagerItemInterface* target, const OperationRecord& record,
                     int32_t bps, IApplyReporter& reporter, FormatFailure* failure) {
  CFormat format;
  format.SetProgressCallback(reporter.FormatProgressCallback());
  format.SetPhaseCallback(reporter.FormatPhaseCallback());
  const int32_t rc = format.Format(target, record.m_strFileSystem.c_str(),
                                   record.m_strLabel.c_str(), record.m_nClusterBytes / bps);
  *failure = format.Failure();
  return rc;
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
// table claims. 0 with *handle held; else the code, reported (the caller's
// exit releases what is held).
int32_t LockVolumeForFormat(const std::string& devicePath, IPartitionMangerInterface* manager,
                            uint64_t start, IDiskManagerItemInterface* disk,
                            IApplyReporter& reporter, VolumeHandle* handle) {
  int lockError = 0;
  std::string heldThrough;
  *handle = OpenAndLockVolume(devicePath.c_str(), &lockError, &heldThrough);
  if (!handle->IsValid()) {
    ReportLocked(reporter, kFormatCaption, lockError == EWOULDBLOCK ? disk : nullptr, heldThrough);
    return kErrLockVolume;
  }
  std::string why;
  if (int32_t rc = manager->CheckFormat(start, &why)) {
    reporter.ShowError(kFormatCaption, PrintableText(why));
    return rc;
  }
  return 0;
}

// Takes the locked volume out of use, through whichever path of its medium
// it is mounted or held, and checks that no other device showing some of
// its lengthBytes is in use; on failure the code, reported with the node
// that stayed in use.
int32_t DismountLockedVolume(VolumeHandle& handle, uint64_t lengthBytes,
                             IDiskManagerItemInterface* disk, IApplyReporter& reporter) {
  if (DismountVolume(handle) == 0 && CheckNothingElseShowsVolume(handle, lengthBytes) == 0)
    return 0;
  std::string text = GetErrorMessage(kErrDismountVolume);
  if (!handle.busyNode.empty()) {
    // Appended piece by piece, as in ReportWithCause.
    text += '\n';
    if (disk != nullptr) {
      text += DiskName(disk);
      text += ": ";
    }
    text += handle.busyNode;
    text += " cannot be taken out of use; nothing was written";
  }
  reporter.ShowError(kFormatCaption, text);
  return kErrDismountVolume;
}

// The cause line of a flush of the formatted volume that failed.
std::string VolumeFlushCause(IDiskManagerItemInterface* disk, uint32_t error) {
  FormatFailure flush;
  flush.call = FormatFailure::Call::kFlush;
  flush.error = error;
  flush.left = FormatFailure::Left::kNewVolumeUnsure;
  return FormatCause(disk, flush);
}

// Flushes the formatted volume and releases its lock. A volume whose
// sectors did not reach the medium is not formatted: a failed flush fails
// the format, and so does a failed flush on release when nothing flushed
// the volume before it. A failure is reported with its cause, after the
// lock is released. Returns the format's final result.
int32_t FlushAndReleaseVolume(VolumeHandle& handle, int32_t result, const FormatFailure& failure,
                              IDiskManagerItemInterface* disk, IApplyReporter& reporter) {
  std::string cause = result != 0 ? FormatCause(disk, failure) : std::string();
  if (result == 0 && handle.lockFd >= 0) {
    if (const uint32_t err = FlushVolume(handle); err != 0) {
      result = kErrFormatVolume;
      cause = VolumeFlushCause(disk, err);
    }
  }
  const bool flushed = handle.flushed;
  const uint32_t releaseError = ReleaseVolume(handle);
  if (result == 0 && !flushed && releaseError != 0) {
    result = kErrFormatVolume;
    cause = VolumeFlushCause(disk, releaseError);
  }
  if (result != 0) ReportFormatFailure(reporter, kFormatCaption, result, cause);
  return result;
}

// A formatted partition whose entry's type is outside the FAT and NTFS
// family gets the new file system's type, while the drive is still locked;
// the volume's own sectors reach the medium first. Empty when that worked,
// else the cause of the failed format.
std::string FitFormattedType(IDiskManagerItemInterface* disk, uint64_t start,
                             const OperationRecord& record, VolumeHandle& handle) {
  if (disk == nullptr) return std::string();
  // The volume's data reaches the medium before its entry says what it is.
  if (const uint32_t err = handle.lockFd >= 0 ? FlushVolume(handle) : 0; err != 0)
    return VolumeFlushCause(disk, err);
  bool changed = false;
  const int32_t rc =
      disk->FitPartitionType(start, PartitionTypeForName(record.m_strFileSystem.c_str()), &changed);
  if (rc == 0) return std::string();
  return CausePrefix(disk) + "writing its partition type failed: " + std::strerror(rc) +
         "; the volume was formatted, but the partition table still gives its old type";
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

// "disk N item I" of an item of the model, as `list` numbers them, for
// diagnostic lines.
std::string ItemPlace(IPartitionManagerItemInterface* item) {
  IPartitionMangerInterface* manager = item ? item->GetPartitionManager() : nullptr;
  if (!manager) return "no listed item";
  const std::string disk = "disk " + std::to_string(ShownDiskNumber(manager->GetDiskNumber()));
  for (uint32_t i = 0; IPartitionManagerItemInterface* listed = manager->GetItem(i); ++i) {
    if (listed == item) return disk + " item " + std::to_string(i);
  }
  return disk + ", an item no longer listed";
}

// The file system, cluster size and label a record asks for, in words.
std::string FormatWords(const OperationRecord& record) {
  const std::string fs = !record.m_strFileSystem.empty()
                             ? record.m_strFileSystem
                             : GetFileSystemName(record.m_fileSystemType);
  const std::string clusters = record.m_nClusterBytes > 0
                                   ? std::to_string(record.m_nClusterBytes) + "-byte clusters"
                                   : "default clusters";
  return fs + ", " + clusters + ", label " + DiagQuote(record.m_strLabel);
}

// A letter as a record holds it ('*' or 0: none).
std::string LetterWords(char letter) {
  if (letter == 0 || letter == '*') return "no drive letter";
  return std::string("drive letter ") + letter;
}

void LogCreateRecord(const OperationRecord& record) {
  if (!DiagnosticsEnabled()) return;
  Diag("create: %s: start %llu, %llu sectors, %s, %s, %s",
       ItemPlace(record.m_pPartitionItem).c_str(),
       static_cast<unsigned long long>(record.startSector),
       static_cast<unsigned long long>(record.m_n64SectorCount),
       record.m_bPrimary ? "primary" : "logical", FormatWords(record).c_str(),
       LetterWords(record.m_cDriveLetter).c_str());
}

void LogFormatRecord(const OperationRecord& record, int32_t partitionNumber) {
  if (!DiagnosticsEnabled()) return;
  IPartitionManagerItemInterface* item = record.m_pPartitionItem;
  Diag("format: %s (partition %d): start %llu, %llu sectors, to %s", ItemPlace(item).c_str(),
       partitionNumber, static_cast<unsigned long long>(item->GetStartSector()),
       static_cast<unsigned long long>(item->GetSectorCount()), FormatWords(record).c_str());
}

// The partitions the manager lists; its free regions do not count.
uint32_t AllocatedItemCount(IPartitionMangerInterface* manager) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < manager->GetItemCount(); ++i) {
    IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (item != nullptr && !item->IsFree()) ++count;
  }
  return count;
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
  // A removable medium takes one partition: the gap the new one goes into
  // is an item of the manager too, so only partitions count.
  if (disk->GetDiskEntry()->GetDiskType() == kDiskTypeRemovableMedia &&
      AllocatedItemCount(manager) > 0) {
    ReportCode(reporter, kCreateCaption, kErrRemovableOnePartition);
    return kErrRemovableOnePartition;
  }
  return RefuseWriteProtected(reporter, kCreateCaption, disk);
}

// Locks the whole drive. 0 with *lock held; else the code, reported, with
// nothing held.
int32_t LockDriveForCreate(IDiskManagerItemInterface* disk, IApplyReporter& reporter,
                           DriveLock* lock) {
  int lockError = 0;
  std::string heldThrough;
  *lock = LockDrive(disk->GetDrivePath(), kDriveLockWait, &lockError, &heldThrough);
  if (!lock->IsHeld()) {
    ReportLocked(reporter, kCreateCaption, lockError == EWOULDBLOCK ? disk : nullptr, heldThrough);
    return kErrLockVolume;
  }
  return 0;
}

// Reads the table again under the drive's lock: the record's partition
// must still fit. 0, or the code, reported.
int32_t CheckTableUnderLock(const OperationRecord& record, IPartitionMangerInterface* manager,
                            IApplyReporter& reporter) {
  std::string why;
  if (int32_t rc = manager->CheckCreate(record.m_fileSystemType, record.startSector,
                                        record.m_n64SectorCount, record.m_bPrimary, &why)) {
    reporter.ShowError(kCreateCaption, PrintableText(why) + "; nothing was written");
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
    // The table's text, then what failed where and what it left on the
    // disk: an errno alone would only ever say "Invalide params".
    ReportWithCause(reporter, kCreateCaption, code, disk->LayoutWriteFailure());
    return code < 0 ? code : kErrInvalidParams;
  }
  if (const std::string apart = disk->KernelSyncProblem(); !apart.empty()) {
    // The table is written, but the kernel's partitions are not those of
    // the table: never left so without a word.
    ReportWithCause(reporter, kCreateCaption, kErrInvalidParams,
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
// at all, so there is nothing to assign. Empty when the letter was given
// (or none was asked for), else why it could not be.
std::string AssignCreatedLetter(char letter, const CreatedPlace& place) {
  if (place.partitionNumber < 0 || place.diskNumber < 0 || letter == '*') return std::string();
  if (MountPartition(letter, place.diskNumber, place.partitionNumber)) return std::string();
  const std::string why = LastMountFailure();
  return why.empty() ? std::string("the mount failed") : why;
}

// The index of the created partition's row as `list` and the window show it
// after the reload; -1 when the model does not show it.
int32_t ListedIndexOf(const CreatedPlace& place, uint64_t startSector) {
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(place.diskNumber);
  IPartitionMangerInterface* manager = disk ? disk->GetPartitionManager() : nullptr;
  if (manager == nullptr) return -1;
  for (uint32_t i = 0; i < manager->GetItemCount(); ++i) {
    IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (item->IsFree() == 0 &&
        (item->GetStartSector() == place.dataStart || item->GetStartSector() == startSector))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// A letter that could not be given: after a create that did everything
// else, the message says the partition is there and where; otherwise only
// the mount failure. The code's text comes first, the reason below it.
void ReportLetterFailure(IApplyReporter& reporter, bool created, const CreatedPlace& place,
                         int32_t listedIndex, const std::string& why) {
  std::string cause = "the drive letter could not be given: " + why;
  if (created) {
    cause = "Partition created and formatted as Disk " + std::to_string(place.diskNumber) +
            (listedIndex >= 0 ? " item " + std::to_string(listedIndex) : std::string()) + "; " +
            cause;
  }
  ReportWithCause(reporter, kCreateCaption, kErrMountVolume, cause);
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

// A boot record of the table on the disk that the new volume's sectors
// cover, as it was before the format. Only an empty extended partition's
// can be there (its space is free in the model, boot record and all): the
// format writes over it before the new table, which no longer has that
// extended partition, replaces the old one.
struct CoveredTableSector {
  uint64_t sector = 0;
  std::vector<uint8_t> bytes;
};

std::vector<CoveredTableSector> TableSectorsCovered(IDiskManagerItemInterface* disk, uint64_t first,
                                                    uint64_t count, int32_t bps) {
  std::vector<CoveredTableSector> covered;
  IDeviceOperateInterface* storage = disk->GetStorage();
  if (storage == nullptr || bps <= 0) return covered;
  std::vector<uint8_t> mbr(static_cast<size_t>(bps));
  if (storage->ReadSectors(mbr.data(), 0, 1, bps) != 0) return covered;
  for (int i = 0; i < kMbrEntryCount; ++i) {
    const MbrEntry e = DecodeMbrEntry(mbr.data(), i);
    if (!IsExtendedType(e.type) || e.startLba < first || e.startLba - first >= count) continue;
    CoveredTableSector saved;
    saved.sector = e.startLba;
    saved.bytes.resize(static_cast<size_t>(bps));
    if (storage->ReadSectors(saved.bytes.data(), saved.sector, 1, bps) == 0)
      covered.push_back(std::move(saved));
  }
  return covered;
}

// After a failed format: the covered boot records go back, so the table on
// the disk is whole again, as it was.
void PutBackTableSectors(IDiskManagerItemInterface* disk,
                         const std::vector<CoveredTableSector>& covered, int32_t bps) {
  IDeviceOperateInterface* storage = disk->GetStorage();
  if (storage == nullptr || covered.empty()) return;
  for (const CoveredTableSector& c : covered) {
    if (uint32_t rc = storage->WriteSectors(c.bytes.data(), c.sector, 1, bps))
      Diag("create: putting back the boot record at sector %llu failed: %s",
           static_cast<unsigned long long>(c.sector), std::strerror(static_cast<int>(rc)));
  }
  storage->Flush();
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
  const int32_t bps = SectorBytesOf(*item);
  const uint64_t start = item->GetStartSector();
  IPartitionMangerInterface* manager = item->GetPartitionManager();
  const int32_t partitionNumber = manager->GetPartitionNumber(start);
  const int32_t diskNumber = manager->GetDiskNumber();
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(diskNumber);
  LogFormatRecord(record, partitionNumber);

  const std::string volumePath = VolumePathAt(diskNumber, start, bps);
  if (volumePath.empty()) return kApplyNothingDone;
  if (int32_t rc = RefuseWriteProtected(reporter, kFormatCaption, disk)) return rc;

  // The lock is held until the formatted volume is flushed; from here every
  // return releases it and reloads the disks.
  VolumeHandle handle;
  ApplyExit exit(reporter, [&handle] { ReleaseVolume(handle); });
  if (int32_t rc =
          LockVolumeForFormat(DevicePathOf(volumePath), manager, start, disk, reporter, &handle))
    return rc;
  const char letter = item->GetDriveLetter();
  Diag("format: volume %s on %s at byte %llu", volumePath.c_str(), handle.drivePath.c_str(),
       static_cast<unsigned long long>(handle.offset));
  const uint64_t lengthBytes = item->GetSectorCount() * static_cast<uint64_t>(bps);
  if (int32_t rc = DismountLockedVolume(handle, lengthBytes, disk, reporter)) return rc;

  FormatFailure failure;
  int32_t result = RunFormatter(item, record, bps, reporter, &failure);
  if (result == 0) {
    if (const std::string cause = FitFormattedType(disk, start, record, handle); !cause.empty()) {
      exit.Release();
      ReportFormatFailure(reporter, kFormatCaption, kErrFormatVolume, cause);
      return kErrFormatVolume;
    }
  }
  result = FlushAndReleaseVolume(handle, result, failure, disk, reporter);
  if (result != 0) return kErrFormatVolume;
  return RestoreVolumeLetter(letter, diskNumber, partitionNumber, volumePath, reporter);
}

int32_t ApplyCreate(const OperationRecord& record, IApplyReporter& reporter) {
  LogCreateRecord(record);
  IPartitionManagerItemInterface* item = record.m_pPartitionItem;
  IPartitionMangerInterface* manager = item ? item->GetPartitionManager() : nullptr;
  IDiskManagerItemInterface* disk =
      manager ? DiskManager::Instance().FindDiskItem(manager->GetDiskNumber()) : nullptr;
  if (int32_t rc = CheckCreateTarget(manager, disk, reporter)) return rc;

  // The whole drive is locked before the table is read again, and stays
  // locked until the new table is flushed and the kernel has been told;
  // from here every return releases it and reloads the disks.
  DriveLock lock;
  if (int32_t rc = LockDriveForCreate(disk, reporter, &lock)) return rc;
  ApplyExit exit(reporter, [&lock] { lock.Release(); });
  if (int32_t rc = CheckTableUnderLock(record, manager, reporter)) return rc;
  const int32_t bps = SectorBytesOf(*item);
  // Declared after the exit, so the pending item goes before the lock.
  std::unique_ptr<IPartitionManagerItemInterface> newItem(manager->AddPendingPartition(
      record.m_fileSystemType, record.startSector, record.m_n64SectorCount, record.m_bPrimary,
      record.m_cDriveLetter));
  if (!newItem) {
    ReportCode(reporter, kCreateCaption, kErrInvalidParams);
    return kErrInvalidParams;
  }

  const std::vector<CoveredTableSector> covered =
      TableSectorsCovered(disk, record.startSector, record.m_n64SectorCount, bps);
  FormatFailure failure;
  if (const int32_t formatResult = RunFormatter(newItem.get(), record, bps, reporter, &failure)) {
    // The table is left as it was: what the formatter left lies in free
    // space, which no entry describes.
    PutBackTableSectors(disk, covered, bps);
    ReportFormatFailure(reporter, kCreateCaption, formatResult, CreateFormatCause(disk, failure));
    return kErrFormatVolume;
  }
  // The new volume reaches the medium before any table entry points at it,
  // so an interruption never leaves an entry for a half-written volume.
  if (std::string why; disk->FlushDrive(&why) != 0) {
    PutBackTableSectors(disk, covered, bps);
    reporter.ShowFormatError(
        kCreateCaption, GetErrorMessage(kErrFormatVolume),
        PrintableText(why) + "; the partition table on the disk was not changed");
    return kErrFormatVolume;
  }
  reporter.WritingPartitionTable();
  // The lock has been held since the table was checked; what was written
  // since is the new volume's own.
  manager->KeepCheckedTable(true);
  int32_t result = WriteCreatedPartition(record, manager, disk, reporter);
  manager->KeepCheckedTable(false);
  exit.Release();

  const CreatedPlace place = PlaceOfCreated(record, newItem.get());
  const std::string letterFailure = AssignCreatedLetter(record.m_cDriveLetter, place);
  UpdateBootConfigAfter(place, bps);
  newItem.reset();
  WaitForPartitionNode(disk->GetDrivePath(), place.partitionNumber, reporter);
  exit.Finish();
  // Reported after the reload, so the message can name the new row.
  if (!letterFailure.empty()) {
    ReportLetterFailure(reporter, result == 0, place, ListedIndexOf(place, record.startSector),
                        letterFailure);
    if (result == 0) result = kErrMountVolume;
  }
  return result;
}

}  // namespace zt
