// create D:I: the options collected as the create dialog's choices, the
// record built from them by the application core's builder, then the
// request handling and ApplyCreate. A value the dialog would not let the
// user pick is a usage error.
#include <cstdio>

#include "app/create_choices.h"
#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "app/partition_alignment.h"
#include "app/partition_choices.h"
#include "app/volume_label_rule.h"
#include "cli/cli_args.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "cli/listed_item.h"
#include "partition/partition_manager_item_interface.h"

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
  PartitionAlignment alignment = PartitionAlignment::kTrack;
};

// Fills the record as the confirmed create dialog does; 2 after a usage
// error, 1 when the record holds the operation.
int32_t FillCreateRecord(const CreateOptions& o, IPartitionManagerItemInterface* gap,
                         OperationRecord& record) {
  CreateChoices choices;
  choices.frontMB = o.frontMB;
  choices.sizeMB = o.sizeMB;
  choices.kind = o.type == "primary" ? PartitionKind::kPrimary : PartitionKind::kLogical;
  choices.driveLetter = o.letter == "none" ? "*" : o.letter;
  choices.fileSystem = o.fs;
  choices.clusterName = o.cluster;
  choices.label = o.label;
  choices.alignment = o.alignment;
  ChoiceRefusal refused;
  if (BuildCreateRecord(*gap, choices, record, &refused)) return 1;
  switch (refused.field) {
    case ChoiceField::kLabel:
      UsageError("create", "--label: " + refused.text);
      break;
    case ChoiceField::kDriveLetter:
      UsageError("create", "drive letter " + o.letter + " is not free");
      break;
    case ChoiceField::kCluster:
      UsageError("create", "--cluster " + o.cluster + ": " + refused.text);
      break;
    case ChoiceField::kSize:
      UsageError(
          "create",
          "--size-mb must lie between " + std::to_string(refused.minMB) + " and " +
              std::to_string(refused.maxMB) + " minus --front-mb (" + o.fs + ", cluster " +
              o.cluster + ", gap of " + std::to_string(refused.gapMB) + " whole MB" +
              (o.alignment == PartitionAlignment::kMiB ? " from its first MiB boundary)" : ")"));
      break;
    default:
      UsageError("create", refused.text);
      break;
  }
  return 2;
}

// Reads and checks the options (sizes, type, letter, file system, label,
// cluster, alignment); false after the first refusal was reported as a usage error.
bool ParseCreateOptions(const std::vector<std::string>& args, CreateOptions* o) {
  const auto refuse = [](const std::string& message) {
    UsageError("create", message);
    return false;
  };
  ParsedArgs parsed;
  std::string error;
  if (!ParseCommandArgs(args,
                        {"--size-mb", "--front-mb", "--type", "--letter", "--fs", "--label",
                         "--cluster", "--align"},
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
  if (o->fs.empty()) return refuse("--fs FAT32|NTFS|exFAT is required");
  if (parsed.values.count("--label")) o->label = parsed.values["--label"];
  // The builder checks the label too; refused here, it is refused before
  // the gap is looked up, as every other malformed option is.
  std::string stored;
  std::string refused;
  if (!CheckVolumeLabel(o->fs, o->label, &stored, &refused)) return refuse("--label: " + refused);
  if (parsed.values.count("--cluster")) {
    o->cluster = MatchChoice(parsed.values["--cluster"], ClusterSizeChoices());
    if (o->cluster.empty()) return refuse("unknown cluster size " + parsed.values["--cluster"]);
  }
  if (parsed.values.count("--align") && !ParseAlignment(parsed.values["--align"], &o->alignment))
    return refuse("--align takes 1MiB or track");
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
