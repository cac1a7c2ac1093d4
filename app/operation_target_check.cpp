/*
 * Looks at a drive again through its path to decide whether an earlier chosen target still matches
 * it. TargetGoneText prepares its two refusal texts, then tests in turn that the path exists,
 * opens, gives a sector count, reaches the target's end and has a readable table. TargetInTable
 * makes the last comparison, on the entries just read.
 */
#include "app/operation_target_check.h"

#include <sys/stat.h>

#include <vector>

#include "disk/drive_file.h"
#include "disk/drive_file_device.h"
#include "disk/mbr_table_reader.h"
#include "disk/partition_layout_record.h"
#include "disk/table_findings.h"

namespace zt {

namespace {

bool TargetInTable(const OperationTarget& target, const std::vector<PartitionLayoutRecord>& table) {
  for (const PartitionLayoutRecord& r : table) {
    // An empty entry covers nothing, and the subtraction below would give a last sector before its
    // start.
    if (r.sectorCount == 0) continue;
    const uint64_t last = r.startSector + r.sectorCount - 1;
    if (!target.isGap) {
      if (r.startSector == target.startSector && last == target.endSector) return true;
      continue;
    }
    // A gap is gone as soon as a partition (other than the extended one
    // that holds a logical gap) covers some of it.
    const bool extended = r.partitionType == 0x05 || r.partitionType == 0x0F;
    // Both ends are inclusive: a gap ending at 4095 does not overlap a partition starting at 4096.
    const bool overlaps = r.startSector <= target.endSector && target.startSector <= last;
    if (overlaps && !extended) return false;
  }
  // With no entry deciding earlier, a gap is still free but a partition was not found.
  return target.isGap;
}

}  // namespace

std::string TargetGoneText(const OperationTarget& target) {
  const std::string name = DiskNameForMessages(target.diskNumber, target.drivePath);
  std::string gone = name;
  gone += " is no longer there; nothing was written";
  struct stat st {};
  if (stat(target.drivePath.c_str(), &st) != 0) return gone;
  DriveFile drive;
  if (drive.OpenPath(target.drivePath, true) != 0) return gone;
  const uint64_t sectors = target.bytesPerSector > 0
                               ? drive.SizeBytes() / static_cast<uint64_t>(target.bytesPerSector)
                               : 0;
  std::string changed = name;
  changed += target.isGap ? " has changed: the unallocated space is no longer there"
                          : " has changed: the partition is no longer there";
  changed += "; nothing was written";
  if (sectors == 0) return gone;
  // The end is inclusive, so 1000 sectors allow 999 at most.
  if (target.endSector >= sectors) return changed;
  DriveFileDevice device(drive);
  std::vector<PartitionLayoutRecord> table;
  if (ReadMbrTable(device, target.bytesPerSector, sectors, table, nullptr) != 0) return changed;
  return TargetInTable(target, table) ? std::string() : changed;
}

}  // namespace zt
