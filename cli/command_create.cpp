// create D:I: the create dialog's placement, size limits and lists from the
// options, then the request handling and ApplyCreate of the application
// core. A value the dialog would not let the user pick is a usage error.
#include <cstdio>

#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "app/partition_choices.h"
#include "app/volume_label_rule.h"
#include "cli/cli_args.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "cli/listed_item.h"
#include "format/cluster_size.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

struct CreateOptions {
  int32_t diskNumber = 0;
  uint32_t index = 0;
  std::string ref;  // the gap's "D:I" as typed
  uint32_t sizeMB = 0;
  uint32_t frontMB = 0;
  std::string type;    // "primary" or "logical"
  std::string letter;  // empty: the first free one
  std::string fs;
  std::string label = "New Volume";
  std::string cluster = "Default";
};

// Fills the record as the confirmed create dialog does; 2 after a usage
// error, 1 when the record holds the operation.
int32_t FillCreateRecord(const CreateOptions& o, IPartitionManagerItemInterface* gap,
                         OperationRecord& record) {
  IPartitionMangerInterface* manager = gap->GetPartitionManager();
  const int32_t bps = gap->GetBytesPerSector();

  int32_t selected = -1;
  const std::vector<std::string> types =
      PartitionTypeChoices(*manager, gap->GetStartSector(), &selected);
  const std::string wanted = o.type == "primary" ? "Primary" : "Logic";
  if (MatchChoice(wanted, types).empty()) {
    UsageError("create", "a " + o.type + " partition cannot be created in this gap");
    return 2;
  }

  const std::vector<std::string> letters = DriveLetterChoices();
  char letter = 0;
  if (o.letter == "none") {
    letter = '*';
  } else if (o.letter.empty()) {
    letter = letters.empty() ? 0 : letters.front()[0];
  } else {
    const std::string choice =
        MatchChoice(o.letter.size() == 1 ? o.letter + ":" : o.letter, letters);
    if (choice.empty()) {
      UsageError("create", "drive letter " + o.letter + " is not free");
      return 2;
    }
    letter = choice[0];
  }

  const GapSlider slider = SliderForGap(gap->GetTotalBytes());
  if (!slider.inMegabytes) {
    UsageError("create", "the gap is too small");
    return 2;
  }
  const int32_t fsType = FileSystemTypeFromName(o.fs, record.GetPendingFileSystemType());
  // The limits stated and checked are the ones that format: whole MiB that
  // fit the gap, and the cluster size the new partition itself will get.
  // A free region's hidden sectors are the disk's sectors per track, the
  // EBR track a logical partition takes from the chosen space.
  const uint64_t lost = wanted == "Primary" || !gap->GetPartitionEntry()
                            ? 0
                            : gap->GetPartitionEntry()->GetHiddenSectors();
  const WorkingSizes sizes = WorkingSizesForGap(fsType, o.cluster, bps, gap->GetTotalBytes(), lost);
  const uint32_t maximum = sizes.maxMB;
  if (!sizes.any) {
    UsageError("create", "no " + o.fs + " partition with cluster size " + o.cluster +
                             " fits this gap of " + std::to_string(gap->GetTotalBytes() / kMiB) +
                             " whole MB");
    return 2;
  }
  const uint64_t chosen = static_cast<uint64_t>(o.sizeMB) * kMiB / static_cast<uint64_t>(bps);
  if (o.sizeMB < sizes.minMB || o.sizeMB > maximum ||
      static_cast<uint64_t>(o.frontMB) + o.sizeMB > gap->GetTotalBytes() / kMiB ||
      !PartitionSizeWorks(fsType, o.cluster, bps, chosen, lost)) {
    UsageError("create", "--size-mb must lie between " + std::to_string(sizes.minMB) + " and " +
                             std::to_string(maximum) + " minus --front-mb (" + o.fs + ", cluster " +
                             o.cluster + ", gap of " + std::to_string(gap->GetTotalBytes() / kMiB) +
                             " whole MB)");
    return 2;
  }

  const Placement place = PlaceInGap(gap->GetStartSector(), bps, o.frontMB, o.sizeMB);
  record.SetStartSector(place.startSector);
  record.SetSectorCount(place.sectorCount);
  record.SetPrimary(wanted == "Primary" ? 1 : 0);
  record.SetDriveLetter(letter);
  record.SetLabel(o.label);
  record.SetFileSystemName(o.fs);
  record.SetFileSystemType(fsType);
  record.SetClusterBytes(static_cast<int32_t>(ClusterSizeFromName(
      o.cluster.c_str(), record.GetPendingFileSystemType(), bps, place.sectorCount)));
  record.SetPartitionItem(gap);
  return 1;
}

// Reads and checks the options (sizes, type, letter, file system, label,
// cluster); false after the first refusal was reported as a usage error.
bool ParseCreateOptions(const std::vector<std::string>& args, CreateOptions* o) {
  const auto refuse = [](const std::string& message) {
    UsageError("create", message);
    return false;
  };
  ParsedArgs parsed;
  std::string error;
  if (!ParseCommandArgs(
          args, {"--size-mb", "--front-mb", "--type", "--letter", "--fs", "--label", "--cluster"},
          {}, &parsed, &error)) {
    return refuse(error);
  }
  if (!ParseItemArgument("create", parsed, "gap", &o->diskNumber, &o->index)) return false;
  o->ref = parsed.positional[0];
  if (!parsed.values.count("--size-mb") || !ParseUnsigned(parsed.values["--size-mb"], &o->sizeMB))
    return refuse("--size-mb N (whole MB) is required");
  if (parsed.values.count("--front-mb") && !ParseUnsigned(parsed.values["--front-mb"], &o->frontMB))
    return refuse("--front-mb takes whole MB");
  o->type = parsed.values.count("--type") ? parsed.values["--type"] : "";
  if (o->type != "primary" && o->type != "logical")
    return refuse("--type primary|logical is required");
  if (parsed.values.count("--letter")) {
    o->letter = parsed.values["--letter"];
    if (o->letter.empty()) return refuse("--letter takes a letter or none");
  }
  o->fs = MatchChoice(parsed.values.count("--fs") ? parsed.values["--fs"] : "",
                      DialogFileSystemChoices());
  if (o->fs.empty()) return refuse("--fs FAT32|NTFS is required");
  if (parsed.values.count("--label")) o->label = parsed.values["--label"];
  std::string refused;
  if (!CheckVolumeLabel(o->fs, o->label, &o->label, &refused)) return refuse("--label: " + refused);
  if (parsed.values.count("--cluster")) {
    o->cluster = MatchChoice(parsed.values["--cluster"], ClusterSizeChoices());
    if (o->cluster.empty()) return refuse("unknown cluster size " + parsed.values["--cluster"]);
  }
  return true;
}

}  // namespace

int RunCreateCommand(const std::vector<std::string>& args) {
  CreateOptions o;
  if (!ParseCreateOptions(args, &o)) return kExitUsage;
  std::string error;
  IPartitionManagerItemInterface* gap = FindListedItem(o.diskNumber, o.index, &error);
  if (!gap) return UsageError("create", error);
  if (!gap->IsFree()) return UsageError("create", "item " + o.ref + " is not unallocated space");

  CliHost host(gap, [&](int32_t, OperationRecord& record) {
    return FillCreateRecord(o, host.SelectedItem(), record);
  });
  const int32_t result = OnOperationRequest(kOperationCreate, host);
  return ExitCodeOf(result, host.ShowedError());
}

}  // namespace zt
