// The two operations, applied at once from the operation record: format an
// existing partition, create a partition in a gap.
//
// Each runs every check, message, wait and reload in its fixed order and
// reports through an IApplyReporter, so the graphical program and the
// command line share them. A create whose format fails reports "Failed to
// format volume" and writes no partition table: a table entry must never
// describe a volume that was not written.
#pragma once

#include <cstdint>

#include "app/apply_reporter.h"
#include "app/operation_record.h"

namespace zt {

class IPartitionManagerItemInterface;

// Results beside 0 (done) and the negative code that was reported, for a
// front end that needs one; the graphical program ignores them.
inline constexpr int32_t kApplyNothingDone = 1;  // returned without a message
inline constexpr int32_t kRequestRefused = 2;    // the request was refused with a message
inline constexpr int32_t kRequestCancelled = 3;  // the dialog was not confirmed

inline constexpr const char* kFormatCaption = "Format Partition";
inline constexpr const char* kCreateCaption = "Create Partition";
inline constexpr const char* kFourPrimariesText =
    "There are four primary partitions, can not create more partitions";

// true when the gap's partition manager can take a primary partition, or
// else a logical one at the gap's start. false for no item.
bool CanCreateInGap(IPartitionManagerItemInterface* gap);

// Formats record.m_pPartitionItem: find its volume, lock and dismount it,
// format, release, give the letter back, reload.
int32_t ApplyFormat(const OperationRecord& record, IApplyReporter& reporter);

// Creates a partition in the gap record.m_pPartitionItem: format the pending
// partition, write the table, mount the letter, renumber the boot
// configuration where needed, wait 2000 ms, reload.
int32_t ApplyCreate(const OperationRecord& record, IApplyReporter& reporter);

}  // namespace zt
