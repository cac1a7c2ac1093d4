// format D:I: the options collected as the format dialog's choices, the
// record built from them by the application core's builder, then the
// request handling and ApplyFormat.
#include <cstdio>

#include "app/format_choices.h"
#include "app/operation_apply.h"
#include "app/operation_messages.h"
#include "app/partition_choices.h"
#include "cli/cli_args.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "cli/listed_item.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {

namespace {

// The options of format, as the format dialog would be filled.
struct FormatOptions {
  int32_t diskNumber = 0;
  uint32_t index = 0;
  std::string ref;      // "D:I" as typed
  std::string fs;       // "FAT32" or "NTFS"
  std::string cluster;  // a name of the cluster size list
};

// Reads and checks the options; false after the first refusal was
// reported as a usage error.
bool ParseFormatOptions(const std::vector<std::string>& args, ParsedArgs* parsed,
                        FormatOptions* o) {
  const auto refuse = [](const std::string& message) {
    UsageError("format", message);
    return false;
  };
  std::string error;
  if (!ParseCommandArgs(args, {"--fs", "--label", "--cluster"}, {}, parsed, &error))
    return refuse(error);
  if (!ParseItemArgument("format", *parsed, "item", &o->diskNumber, &o->index)) return false;
  o->ref = parsed->positional[0];
  if (!parsed->values.count("--fs")) return refuse("--fs FAT32|NTFS|exFAT is required");
  o->fs = MatchChoice(parsed->values["--fs"], DialogFileSystemChoices());
  if (o->fs.empty()) return refuse("--fs must be FAT32, NTFS or exFAT");
  o->cluster =
      MatchChoice(parsed->values.count("--cluster") ? parsed->values["--cluster"] : "Default",
                  ClusterSizeChoices());
  if (o->cluster.empty()) return refuse("unknown cluster size " + parsed->values["--cluster"]);
  return true;
}

// Only what the main window offers "Format partition" for; false after a
// usage error was reported.
bool CheckFormattable(IPartitionManagerItemInterface* item, const std::string& ref) {
  const char* refused = nullptr;
  if (item->IsFree())
    refused = " is unallocated space";
  else if (item->IsSystem())
    refused = " holds the running system";
  else if (item->IsActive())
    refused = " is the active (boot) partition";
  if (refused == nullptr) return true;
  UsageError("format", "item " + ref + refused);
  return false;
}

// The label the volume gets: --label, else the volume's own.
std::string ChosenLabel(const ParsedArgs& parsed, IPartitionManagerItemInterface* item) {
  const auto given = parsed.values.find("--label");
  if (given != parsed.values.end()) return given->second;
  return item->GetVolumeLabel() ? item->GetVolumeLabel() : "";
}

// Runs the format request on item as the confirmed dialog would; returns
// the exit code. A choice the builder refuses (a label the file system
// cannot hold, a cluster smaller than a sector) is a usage error.
int RunFormatRequest(IPartitionManagerItemInterface* item, const ParsedArgs& parsed,
                     const FormatOptions& o) {
  FormatChoices choices;
  choices.fileSystem = o.fs;
  choices.clusterName = o.cluster;
  choices.label = ChosenLabel(parsed, item);
  const bool haveLabel = parsed.values.count("--label") != 0;
  // Checked before the request, as the dialog refuses before it closes.
  OperationRecord checked;
  ChoiceRefusal refused;
  if (!BuildFormatRecord(*item, choices, checked, &refused)) {
    if (refused.field == ChoiceField::kCluster) {
      UsageError("format", "--cluster " + o.cluster + ": " + refused.text);
    } else {
      UsageError("format", std::string(haveLabel ? "--label" : "the volume's label") + ": " +
                               refused.text + (haveLabel ? "" : "; give another with --label"));
    }
    return kExitUsage;
  }
  CliHost host(item, [&](int32_t, OperationRecord& record) {
    ChoiceRefusal again;
    return BuildFormatRecord(*host.SelectedItem(), choices, record, &again) ? 1 : 2;
  });
  const int32_t result = OnOperationRequest(kOperationFormat, host);
  if (result == kApplyNothingDone) {
    PrintMessage(kFormatCaption, "no volume is known for this partition; nothing was written");
    return kExitFailed;
  }
  return ExitCodeOf(result, host.ShowedError());
}

}  // namespace

int RunFormatCommand(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  FormatOptions o;
  if (!ParseFormatOptions(args, &parsed, &o)) return kExitUsage;
  std::string error;
  IPartitionManagerItemInterface* item = FindListedItem(o.diskNumber, o.index, &error);
  if (!item) return UsageError("format", error);
  if (!CheckFormattable(item, o.ref)) return kExitUsage;
  return RunFormatRequest(item, parsed, o);
}

}  // namespace zt
