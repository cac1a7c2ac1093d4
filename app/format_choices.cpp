/*
 * Checks the cluster size and then the label of a format, and fills the operation record only when
 * both pass. If both are wrong, the cluster is the one reported.
 */
#include "app/format_choices.h"

#include "app/partition_choices.h"
#include "app/volume_label_rule.h"
#include "format/cluster_size.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

bool BuildFormatRecord(IPartitionManagerItemInterface& partition, const FormatChoices& choices,
                       OperationRecord& record, ChoiceRefusal* refused) {
  const int32_t bps = SectorBytesOf(partition);
  std::string why;
  if (!ClusterFitsSectors(choices.clusterName, bps, &why)) {
    refused->field = ChoiceField::kCluster;
    refused->text = why;
    return false;
  }
  std::string label;
  if (!CheckVolumeLabel(choices.fileSystem, choices.label, &label, &why)) {
    refused->field = ChoiceField::kLabel;
    refused->text = why;
    return false;
  }
  record.SetDriveLetter(partition.GetDriveLetter());
  record.SetLabel(label);
  record.SetFileSystemName(choices.fileSystem);
  record.SetFileSystemType(
      FileSystemTypeFromName(choices.fileSystem, record.GetPendingFileSystemType()));
  // Uses the type just set in the record, so the two calls cannot be swapped. The sector count is
  // the existing partition's, as a format does not resize it.
  record.SetClusterBytes(static_cast<int32_t>(
      ClusterSizeFromName(choices.clusterName.c_str(), record.GetPendingFileSystemType(), bps,
                          partition.GetSectorCount())));
  // Stored as a pointer: the partition must outlive the record's use of it.
  record.SetPartitionItem(&partition);
  return true;
}

}  // namespace zt
