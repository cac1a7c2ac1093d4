// The choices of a format, as the format dialog or the command line
// collected them, and the one builder that checks them against the
// partition and turns them into the operation record.
#pragma once

#include <string>

#include "app/choice_refusal.h"
#include "app/operation_record.h"

namespace zt {

class IPartitionManagerItemInterface;

struct FormatChoices {
  std::string fileSystem;  // a name of the file system list ("NTFS")
  std::string clusterName = "Default";
  std::string label;  // as typed, or the volume's own
};

// Fills record for a format of partition and returns true; false with
// *refused (a cluster smaller than a sector, a label the file system
// cannot hold), record untouched. The partition keeps its drive letter.
bool BuildFormatRecord(IPartitionManagerItemInterface& partition, const FormatChoices& choices,
                       OperationRecord& record, ChoiceRefusal* refused);

}  // namespace zt
