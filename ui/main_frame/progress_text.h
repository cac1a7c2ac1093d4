// What the progress panel says while an operation runs: the operation and
// its target as the window shows them, the step it is at, how far the
// formatter has come and, once the work has run for two seconds, about how
// long it has left, estimated from the pace so far.
#pragma once

#include <cstdint>
#include <string>

#include "format/format_progress.h"

namespace zt {

// The steps of an operation: before the formatter's first write; the
// formatter's phases as it reports them (clearing the old volume, the FAT
// read test, zeroing, writing metadata, flushing); a formatter writing that
// reports no phases; a create writing the partition table, then waiting for
// the system to show the new partition.
enum class ProgressStep {
  kPreparing,
  kClearingOldVolume,
  kReadTesting,
  kZeroing,
  kWritingMetadata,
  kWritingFileSystem,
  kFlushing,
  kWritingTable,
  kSettling
};

// The step of a formatter's phase.
ProgressStep StepOfPhase(FormatPhase phase);

struct ProgressState {
  std::string title;  // "Formatting Disk 1, * DATA as NTFS"
  ProgressStep step = ProgressStep::kPreparing;
  uint64_t done = 0;
  uint64_t total = 0;
  uint64_t elapsedMs = 0;      // since the formatter's first report
  bool phaseReported = false;  // the formatter tells its phases
};

// Only work that has run this long gets an estimate of the time left.
inline constexpr uint64_t kTimeLeftAfterMs = 2000;

// "TITLE: STEP[ NN%][, about N s left]"; the percentage and the time left
// only while the formatter zeroes or writes.
std::string ProgressText(const ProgressState& state);

// The title of an operation on a target: "Formatting Disk 2, * DATA as
// FAT32" (mode 1) or "Creating a FAT32 partition on Disk 2" (mode 0); the
// file system is left out when it is not known yet.
std::string ProgressTitle(int mode, int diskNumber, const std::string& partition,
                          const std::string& fileSystem);

}  // namespace zt
