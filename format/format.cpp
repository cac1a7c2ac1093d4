#include "format/format_interface.h"

#include <cstddef>

#include "base/diagnostics.h"
#include "base/error_table.h"
#include "format/exfat/exfat_format.h"
#include "format/fat/fat_format.h"
#include "format/fat_format_request.h"
#include "format/file_system_choice.h"
#include "format/ntfs/format_ntfs_working.h"
#include "partition/disk_manager.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {
namespace {

// The first 11 bytes of label, then NUL; label may be null.
void CopyLabel(const char* label, char* out) {
  if (label == nullptr) return;
  for (size_t i = 0; i < 11 && label[i] != '\0'; ++i) out[i] = label[i];
  out[11] = '\0';
}

IDiskManagerItemInterface* FindDisk(int32_t diskNumber) {
  return DiskManager::Instance().FindDiskItem(diskNumber);
}

int32_t FormatNtfs(IPartitionManagerItemInterface* partition, const char* volumeLabel,
                   int32_t sectorsPerCluster, const FormatProgress& progress,
                   const FormatPhaseReport& phase, FormatFailure* failure) {
  NtfsFormatOptions options;
  options.sectorsPerCluster = sectorsPerCluster;
  CopyLabel(volumeLabel, options.label);

  IPartitionMangerInterface* manager = partition->GetPartitionManager();
  IDiskManagerItemInterface* disk =
      manager != nullptr ? FindDisk(manager->GetDiskNumber()) : nullptr;
  IPartitionEntryInterface* entry = partition->GetPartitionEntry();
  const uint32_t hidden = entry != nullptr ? static_cast<uint32_t>(entry->GetHiddenSectors()) : 0;

  CFormatNTFS_Working formatter;
  if (progress) formatter.SetProgressCallback(progress);
  if (phase) formatter.SetPhaseCallback(phase);
  const int32_t rc = formatter.Format(disk, partition->GetStartSector(),
                                      partition->GetSectorCount(), hidden, options);
  *failure = formatter.Failure();
  return rc;
}

int32_t FormatExfat(IPartitionManagerItemInterface* partition, const char* volumeLabel,
                    int32_t sectorsPerCluster, const FormatProgress& progress,
                    const FormatPhaseReport& phase, FormatFailure* failure) {
  ExfatFormatOptions options;
  options.sectorsPerCluster = sectorsPerCluster;
  // The whole label: its limit is 11 UTF-16 units, not 11 bytes.
  if (volumeLabel != nullptr) options.label = volumeLabel;
  IPartitionMangerInterface* manager = partition->GetPartitionManager();
  IDiskManagerItemInterface* disk =
      manager != nullptr ? FindDisk(manager->GetDiskNumber()) : nullptr;
  CExfatFormat formatter;
  if (progress) formatter.SetProgressCallback(progress);
  if (phase) formatter.SetPhaseCallback(phase);
  const int32_t rc =
      formatter.Format(disk, partition->GetStartSector(), partition->GetSectorCount(), options);
  *failure = formatter.Failure();
  return rc;
}

int32_t FormatFat(IPartitionManagerItemInterface* partition, uint32_t fatType,
                  const char* volumeLabel, int32_t sectorsPerCluster,
                  const FormatProgress& progress, const FormatPhaseReport& phase,
                  FormatFailure* failure) {
  FatFormatRequest request;
  request.partition = partition;
  request.sectorsPerCluster = sectorsPerCluster > 0 ? static_cast<uint32_t>(sectorsPerCluster) : 0;
  request.totalSectors = static_cast<uint32_t>(partition->GetSectorCount());
  request.fatType = fatType;
  CopyLabel(volumeLabel, request.label);

  CFatFormat formatter(&request, FindDisk);
  if (progress) formatter.SetProgressCallback(progress);
  if (phase) formatter.SetPhaseCallback(phase);
  const int32_t rc = formatter.Format();
  *failure = formatter.Failure();
  return rc;
}

}  // namespace

int32_t CFormat::Format(IPartitionManagerItemInterface* partition, const char* fileSystemName,
                        const char* volumeLabel, int32_t sectorsPerCluster) {
  m_failure = FormatFailure();
  try {
    const bool ntfs = IsNtfsName(fileSystemName);
    const bool exfat = IsExfatName(fileSystemName);
    if (partition == nullptr)
      return ntfs ? kErrFormatNtfs : exfat ? kErrFormatVolume : kErrFormatFat;
    if (exfat) {
      return FormatExfat(partition, volumeLabel, sectorsPerCluster, m_progress, m_phase,
                         &m_failure);
    }
    if (ntfs) {
      return FormatNtfs(partition, volumeLabel, sectorsPerCluster, m_progress, m_phase, &m_failure);
    }
    return FormatFat(partition, FatTypeForName(fileSystemName), volumeLabel, sectorsPerCluster,
                     m_progress, m_phase, &m_failure);
  } catch (...) {
    // Each formatter catches its own; this guards the set-up around them.
    Diag("format: aborted by an exception");
    return kErrFormatVolume;
  }
}

}  // namespace zt
