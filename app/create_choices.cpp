/*
 * Checks the choices for a new partition against a gap, one after another, and fills the operation
 * record once they all pass. The first check that fails fills the refusal and ends the run, so a
 * caller learns of one problem at a time. The checks read the record's pending file system type,
 * but no setter runs before the last check, which is what leaves the record untouched on a
 * refusal.
 */
#include "app/create_choices.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "app/gap_partition_choices.h"
#include "app/volume_label_rule.h"
#include "format/cluster_size.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

// Returns false so that a check can refuse and leave the builder in one statement. The three size
// figures are not set here; the size check fills them before it calls this.
bool Refuse(ChoiceRefusal* refused, ChoiceField field, std::string text) {
  refused->field = field;
  refused->text = std::move(text);
  return false;
}

// The letter the record gets for what was shown or typed; false when it
// names no free letter.
bool ResolveLetter(const std::string& chosen, char* letter) {
  // Only the first character counts, so any text after the star is ignored.
  if (!chosen.empty() && chosen[0] == '*') {
    *letter = '*';
    return true;
  }
  const std::vector<std::string> free = DriveLetterChoices();
  // With no choice and no free letter this still succeeds and hands back 0, which is distinct from
  // the '*' of a deliberate "no letter".
  if (chosen.empty()) {
    *letter = free.empty() ? 0 : free.front()[0];
    return true;
  }
  // "f" becomes "f:" and matches a listed "F:" whatever the case; the letter stored is the list's
  // own, so the record gets "F".
  const std::string wanted = chosen.size() == 1 ? chosen + ":" : chosen;
  for (const std::string& f : free) {
    if (strcasecmp(f.c_str(), wanted.c_str()) == 0) {
      *letter = f[0];
      return true;
    }
  }
  return false;
}

}  // namespace

bool BuildCreateRecord(IPartitionManagerItemInterface& gap, const CreateChoices& choices,
                       OperationRecord& record, ChoiceRefusal* refused) {
  IPartitionMangerInterface* manager = gap.GetPartitionManager();
  const int32_t bps = SectorBytesOf(gap);
  std::string label;
  std::string why;
  if (!CheckVolumeLabel(choices.fileSystem, choices.label, &label, &why))
    return Refuse(refused, ChoiceField::kLabel, why);

  int32_t selected = -1;
  // Without a partition manager the list stays empty, and the create is then refused as a kind
  // that cannot be made.
  const std::vector<PartitionKind> kinds =
      manager != nullptr ? PartitionTypeChoices(*manager, gap.GetStartSector(), &selected)
                         : std::vector<PartitionKind>();
  const bool primary = choices.kind == PartitionKind::kPrimary;
  if (std::find(kinds.begin(), kinds.end(), choices.kind) == kinds.end()) {
    return Refuse(refused, ChoiceField::kPartitionKind,
                  std::string("a ") + (primary ? "primary" : "logical") +
                      " partition cannot be created in this gap");
  }

  char letter = 0;
  if (!ResolveLetter(choices.driveLetter, &letter)) {
    return Refuse(refused, ChoiceField::kDriveLetter,
                  "drive letter " + choices.driveLetter + " is not free");
  }

  const GapSlider slider = SliderForGap(gap.GetTotalBytes());
  if (!slider.inMegabytes) return Refuse(refused, ChoiceField::kGap, "the gap is too small");
  const int32_t fsType =
      FileSystemTypeFromName(choices.fileSystem, record.GetPendingFileSystemType());
  if (!ClusterFitsSectors(choices.clusterName, bps, &why))
    return Refuse(refused, ChoiceField::kCluster, why);

  // The limits stated and checked are the ones that format: whole MiB that
  // fit the gap, and the cluster size the new partition itself will get.
  const uint64_t gapMB = gap.GetTotalBytes() / kMiB;
  const uint64_t lost = LostSectorsInGap(gap, primary);
  const WorkingSizes sizes =
      WorkingSizesForGap(fsType, choices.clusterName, bps, gap.GetTotalBytes(), lost);
  if (!sizes.any) {
    return Refuse(refused, ChoiceField::kGap,
                  "no " + choices.fileSystem + " partition with cluster size " +
                      choices.clusterName + " fits this gap of " + std::to_string(gapMB) +
                      " whole MB");
  }
  // In sectors: 100 MB with 512-byte sectors is 104857600 / 512 = 204800.
  const uint64_t chosen = static_cast<uint64_t>(choices.sizeMB) * kMiB / static_cast<uint64_t>(bps);
  // The range alone is not enough. In a gap of 100 MB, 30 in front and a size of 80 make 110 and
  // are refused even if 80 lies within the range. The sum is widened to 64 bits so that two large
  // values cannot wrap around and pass.
  if (choices.sizeMB < sizes.minMB || choices.sizeMB > sizes.maxMB ||
      static_cast<uint64_t>(choices.frontMB) + choices.sizeMB > gapMB ||
      !PartitionSizeWorks(fsType, choices.clusterName, bps, chosen, lost)) {
    refused->minMB = sizes.minMB;
    refused->maxMB = sizes.maxMB;
    refused->gapMB = gapMB;
    return Refuse(refused, ChoiceField::kSize,
                  "the size must lie between " + std::to_string(sizes.minMB) + " and " +
                      std::to_string(sizes.maxMB) + " MB minus the space in front (" +
                      choices.fileSystem + ", cluster " + choices.clusterName + ", gap of " +
                      std::to_string(gapMB) + " whole MB)");
  }

  const Placement place = PlaceInGap(gap.GetStartSector(), bps, choices.frontMB, choices.sizeMB);
  record.SetStartSector(place.startSector);
  record.SetSectorCount(place.sectorCount);
  record.SetPrimary(primary ? 1 : 0);
  record.SetDriveLetter(letter);
  record.SetLabel(label);
  record.SetFileSystemName(choices.fileSystem);
  record.SetFileSystemType(fsType);
  // Reads the pending type back from the record, so it must follow SetFileSystemType. The count is
  // that of the placed partition, not of the size asked for.
  record.SetClusterBytes(static_cast<int32_t>(ClusterSizeFromName(
      choices.clusterName.c_str(), record.GetPendingFileSystemType(), bps, place.sectorCount)));
  // The record keeps the gap's address, which a reload of the disks makes invalid.
  record.SetPartitionItem(&gap);
  return true;
}

}  // namespace zt
