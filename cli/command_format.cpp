// format D:I: the format dialog's choices from the options, then the
// request handling and ApplyFormat of the application core.
#include <cstdio>

#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "app/partition_choices.h"
#include "cli/cli_args.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "cli/listed_item.h"
#include "format/cluster_size.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

int RunFormatCommand(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseCommandArgs(args, {"--fs", "--label", "--cluster"}, {}, &parsed, &error)) {
    return UsageError("format", error);
  }
  if (parsed.positional.size() != 1) return UsageError("format", "expected one item D:I");
  int32_t diskNumber = 0;
  uint32_t index = 0;
  if (!ParseItemRef(parsed.positional[0], &diskNumber, &index)) {
    return UsageError("format", "bad item reference " + parsed.positional[0] + " (want D:I)");
  }
  if (!parsed.values.count("--fs")) return UsageError("format", "--fs FAT32|NTFS is required");
  const std::string fs = MatchChoice(parsed.values["--fs"], DialogFileSystemChoices());
  if (fs.empty()) return UsageError("format", "--fs must be FAT32 or NTFS");
  const std::string cluster =
      MatchChoice(parsed.values.count("--cluster") ? parsed.values["--cluster"] : "Default",
                  ClusterSizeChoices());
  if (cluster.empty())
    return UsageError("format", "unknown cluster size " + parsed.values["--cluster"]);

  IPartitionManagerItemInterface* item = FindListedItem(diskNumber, index, &error);
  if (!item) return UsageError("format", error);
  // Only what the main window offers "Format partition" for.
  if (item->IsFree())
    return UsageError("format", "item " + parsed.positional[0] + " is unallocated space");
  if (item->IsSystem())
    return UsageError("format", "item " + parsed.positional[0] + " holds the running system");
  if (item->IsActive())
    return UsageError("format", "item " + parsed.positional[0] + " is the active (boot) partition");

  const bool haveLabel = parsed.values.count("--label") != 0;
  const char* current = item->GetVolumeLabel() ? item->GetVolumeLabel() : "";
  std::string label = FilterLabel(haveLabel ? parsed.values["--label"] : std::string(current));
  if (fs != "NTFS") {
    std::string refused;
    if (!FatVolumeLabel(label, &label, &refused)) {
      return UsageError("format", std::string(haveLabel ? "--label" : "the volume's label") +
                                      ": a FAT volume label " + refused);
    }
  }
  CliHost host(item, [&](int32_t, OperationRecord& record) {
    IPartitionManagerItemInterface* target = host.SelectedItem();
    record.SetDriveLetter(target->GetDriveLetter());
    record.SetLabel(label);
    record.SetFileSystemName(fs);
    record.SetFileSystemType(FileSystemTypeFromName(fs, record.GetPendingFileSystemType()));
    record.SetClusterBytes(static_cast<int32_t>(
        ClusterSizeFromName(cluster.c_str(), record.GetPendingFileSystemType(),
                            target->GetBytesPerSector(), target->GetSectorCount())));
    record.SetPartitionItem(target);
    return 1;
  });
  const int32_t result = OnOperationRequest(kOperationFormat, host);
  if (result == kApplyNothingDone) {
    PrintMessage(kFormatCaption, "no volume is known for this partition; nothing was written");
    return kExitFailed;
  }
  return ExitCodeOf(result, host.ShowedError());
}

}  // namespace zt
