/*
 * Turns a file system name into a row of the file system table, and the row's code into the
 * function that formats it. CFormat first calls FileSystemForFormatName, then FormatterFor, and
 * runs the format function it gets with a FormatJob. Those functions translate the job into the
 * options of one formatter, pass on the callbacks, run it and copy its failure record back through
 * the job. The cluster count checks sit in the same table and work from sector counts alone,
 * without a partition.
 */
#include "format/file_system_choice.h"

#include <strings.h>

#include <cstddef>

#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "format/exfat/exfat_format.h"
#include "format/exfat/exfat_volume_layout.h"
#include "format/fat/fat_format.h"
#include "format/fat/fat_geometry.h"
#include "format/fat_format_request.h"
#include "format/ntfs/format_ntfs_working.h"
#include "partition/disk_manager.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

// The first 11 bytes of label, then NUL; label may be null.
void CopyLabel(const char* label, char* out) {
  // A null label leaves out as it was, and a short one gets no NUL right behind its last byte, so
  // out must arrive zeroed, as the label of FatFormatRequest does.
  if (label == nullptr) return;
  for (size_t i = 0; i < 11 && label[i] != '\0'; ++i) out[i] = label[i];
  out[11] = '\0';
}

IDiskManagerItemInterface* FindDisk(int32_t diskNumber) {
  return DiskManager::Instance().FindDiskItem(diskNumber);
}

int32_t FormatNtfs(const FormatJob& job) {
  NtfsFormatOptions options;
  options.sectorsPerCluster = job.sectorsPerCluster;
  CopyLabel(job.volumeLabel, options.label);

  IPartitionManagerItemInterface* partition = job.partition;
  IPartitionMangerInterface* manager = partition->GetPartitionManager();
  // A partition without a manager has no disk number to look up; the formatter is then handed a
  // null disk.
  IDiskManagerItemInterface* disk =
      manager != nullptr ? FindDisk(manager->GetDiskNumber()) : nullptr;
  IPartitionEntryInterface* entry = partition->GetPartitionEntry();
  const uint32_t hidden = entry != nullptr ? static_cast<uint32_t>(entry->GetHiddenSectors()) : 0;

  CFormatNTFS_Working formatter;
  if (job.progress) formatter.SetProgressCallback(job.progress);
  if (job.phase) formatter.SetPhaseCallback(job.phase);
  // The formatter is a local, so its failure record has to be copied out before the return. It is
  // copied whatever rc says.
  const int32_t rc = formatter.Format(disk, partition->GetStartSector(),
                                      partition->GetSectorCount(), hidden, options);
  *job.failure = formatter.Failure();
  return rc;
}

int32_t FormatFat(const FormatJob& job) {
  FatFormatRequest request;
  request.partition = job.partition;
  // A negative size becomes 0 here; cast directly, -1 would turn into 4294967295 sectors per
  // cluster.
  request.sectorsPerCluster =
      job.sectorsPerCluster > 0 ? static_cast<uint32_t>(job.sectorsPerCluster) : 0;
  request.totalSectors = static_cast<uint32_t>(job.partition->GetSectorCount());
  request.fatType = FatTypeForName(job.fileSystemName);
  CopyLabel(job.volumeLabel, request.label);

  // The formatter gets a pointer to request, so request is declared first and outlives it. It also
  // gets FindDisk itself instead of a disk, unlike the other two formatters.
  CFatFormat formatter(&request, FindDisk);
  if (job.progress) formatter.SetProgressCallback(job.progress);
  if (job.phase) formatter.SetPhaseCallback(job.phase);
  const int32_t rc = formatter.Format();
  *job.failure = formatter.Failure();
  return rc;
}

int32_t FormatExfat(const FormatJob& job) {
  ExfatFormatOptions options;
  options.sectorsPerCluster = job.sectorsPerCluster;
  // The whole label: its limit is 11 UTF-16 units, not 11 bytes.
  if (job.volumeLabel != nullptr) options.label = job.volumeLabel;
  IPartitionManagerItemInterface* partition = job.partition;
  IPartitionMangerInterface* manager = partition->GetPartitionManager();
  IDiskManagerItemInterface* disk =
      manager != nullptr ? FindDisk(manager->GetDiskNumber()) : nullptr;
  CExfatFormat formatter;
  if (job.progress) formatter.SetProgressCallback(job.progress);
  if (job.phase) formatter.SetPhaseCallback(job.phase);
  const int32_t rc =
      formatter.Format(disk, partition->GetStartSector(), partition->GetSectorCount(), options);
  *job.failure = formatter.Failure();
  return rc;
}

// exFAT's layout has room for the system clusters and a file's cluster.
bool ExfatClusterCountWorks(uint64_t volumeSectors, uint32_t sectorsPerCluster,
                            uint32_t bytesPerSector) {
  exfat::VolumeLayout layout;
  return exfat::ComputeVolumeLayout({bytesPerSector, sectorsPerCluster, 0, volumeSectors},
                                    &layout) == exfat::LayoutResult::kOk;
}

// FAT32's cluster count by the FAT formatter's own layout arithmetic.
bool Fat32ClusterCountWorks(uint64_t volumeSectors, uint32_t sectorsPerCluster,
                            uint32_t bytesPerSector) {
  if (sectorsPerCluster > fat::kMaxSectorsPerCluster) return false;
  const auto total = static_cast<uint32_t>(volumeSectors);
  fat::FatLayoutPlan plan;
  // PlanFatLayout has to come first, since FinishFatLayout and the cluster count work on the plan
  // it fills. A plan without FAT sectors is refused before that.
  if (!fat::PlanFatLayout(kFatType32, total, sectorsPerCluster, bytesPerSector, &plan) ||
      plan.fatSectors == 0)
    return false;
  fat::FinishFatLayout(kFatType32, total, sectorsPerCluster, bytesPerSector, &plan);
  const uint64_t clusters = fat::GeometricClusterCount(total, sectorsPerCluster, plan);
  // Both limits are themselves allowed counts.
  return clusters >= fat::kFat32MinClusters && clusters <= fat::kFat32MaxClusters;
}

// One entry per formattable row of the file system table. A new file
// system adds its row there and its formatter here.
constexpr FileSystemFormatter kFormatters[] = {
    {kFsFat32, FormatFat, Fat32ClusterCountWorks, kErrFormatFat},
    {kFsNtfs, FormatNtfs, nullptr, kErrFormatNtfs},
    {kFsExfat, FormatExfat, ExfatClusterCountWorks, kErrFormatVolume},
};

// A positive formatNameMatch compares that many leading characters: with 4, "ntfs5" selects NTFS,
// but "NTF" does not, because its end differs from the "S". With 0 the whole name must match. name
// must not be null.
bool NameSelects(const FileSystemDescriptor& fs, const char* name) {
  return fs.formatNameMatch > 0 ? strncasecmp(name, fs.name, fs.formatNameMatch) == 0
                                : strcasecmp(name, fs.name) == 0;
}

}  // namespace

const FileSystemFormatter& FormatterFor(int32_t code) {
  const FileSystemType rules = FormatRulesFor(code).code;
  for (const FileSystemFormatter& f : kFormatters) {
    if (f.code == rules) return f;
  }
  // A code whose rules match no entry gets the first one, so the FAT32 entry has to stay at the
  // top of kFormatters.
  return kFormatters[0];
}

const FileSystemDescriptor& FileSystemForFormatName(const char* fileSystemName) {
  if (fileSystemName != nullptr) {
    for (const FileSystemDescriptor& fs : FileSystemDescriptors()) {
      // The first matching row wins, so table order matters if two rows could accept the same
      // name.
      if (fs.formattable && NameSelects(fs, fileSystemName)) return fs;
    }
  }
  return FormatRulesFor(kFsFat32);
}

bool IsNtfsName(const char* fileSystemName) {
  return FileSystemForFormatName(fileSystemName).code == kFsNtfs;
}

bool IsExfatName(const char* fileSystemName) {
  return FileSystemForFormatName(fileSystemName).code == kFsExfat;
}

// Compares the whole name, so "FAT16 " with a trailing space gives FAT32. An NTFS or exFAT name
// gives FAT32 as well; callers must rule those out first, as PartitionTypeForName does.
uint32_t FatTypeForName(const char* fileSystemName) {
  if (fileSystemName != nullptr) {
    if (strcasecmp(fileSystemName, "FAT16") == 0) return kFatType16;
    if (strcasecmp(fileSystemName, "FAT12") == 0) return kFatType12;
  }
  return kFatType32;
}

// "FAT16" shows both steps: it has no formattable row of its own, so it falls back to the FAT32
// row, and FatTypeForName then tells it apart and leads to the FAT16 type byte.
uint8_t PartitionTypeForName(const char* fileSystemName) {
  const FileSystemDescriptor& fs = FileSystemForFormatName(fileSystemName);
  if (fs.code != kFsFat32) return fs.formattedPartitionType;
  // The FAT formatter also writes the smaller FAT types a name asks for.
  switch (FatTypeForName(fileSystemName)) {
    case kFatType12:
      return kTypeFat12;
    case kFatType16:
      // The result is used without a null check, so the table must keep its FAT16 row even though
      // that row is not formattable.
      return FindFileSystem(kFsFat16)->formattedPartitionType;
    default:
      return fs.formattedPartitionType;
  }
}

}  // namespace zt
