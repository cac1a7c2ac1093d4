// The choices of a create, as the create dialog or the command line
// collected them, and the one builder that checks them against the gap and
// turns them into the operation record.
//
// Both front ends only collect: the builder decides what is refused (a kind
// the disk cannot take there, a letter that is not free, a size that does
// not fit or format, a cluster smaller than a sector, a label the file
// system cannot hold) and computes placement, file system type and cluster
// bytes, so a partition made from the command line is exactly one the
// dialog makes.
#pragma once

#include <cstdint>
#include <string>

#include "app/choice_refusal.h"
#include "app/operation_record.h"
#include "app/partition_choices.h"

namespace zt {

class IPartitionManagerItemInterface;

struct CreateChoices {
  // Whole MiB: the unallocated space left in front of the new partition,
  // and the space it takes (for a logical one including its EBR track).
  uint32_t frontMB = 0;
  uint32_t sizeMB = 0;
  PartitionKind kind = PartitionKind::kLogical;
  // As shown or typed: "F:" or "F" (any case), "*..." for no letter, empty
  // for the first free letter (none when no letter is free).
  std::string driveLetter;
  std::string fileSystem;  // a name of the file system list ("FAT32")
  std::string clusterName = "Default";
  std::string label = "New Volume";  // as typed
};

// Fills record for a create in gap (a free region of a listed disk) and
// returns true; false with *refused, record untouched. The record's file
// system type keeps its earlier value for a name the table does not format.
bool BuildCreateRecord(IPartitionManagerItemInterface& gap, const CreateChoices& choices,
                       OperationRecord& record, ChoiceRefusal* refused);

}  // namespace zt
