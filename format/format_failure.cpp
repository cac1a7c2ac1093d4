/*
 * Puts a FormatFailure into words: one function describes the disk call that failed, the other
 * what the partition holds afterwards. Both return text without a line end or final period, so a
 * caller can join them into one line.
 */
#include "format/format_failure.h"

#include <cstring>

namespace zt {
namespace {

std::string Sectors(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " sector" : " sectors");
}

// The words end in a space because the sector count follows directly. A flush covers no sectors
// and is worded by FormatFailureCallText itself.
const char* Verb(FormatFailure::Call call) {
  switch (call) {
    case FormatFailure::Call::kRead:
      return "reading ";
    case FormatFailure::Call::kWrite:
      return "writing ";
    case FormatFailure::Call::kZero:
      return "zeroing ";
    case FormatFailure::Call::kFlush:
    case FormatFailure::Call::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string FormatFailureCallText(const FormatFailure& failure) {
  if (!failure.Happened()) return std::string();
  std::string text = failure.call == FormatFailure::Call::kFlush
                         ? std::string("flushing the drive")
                         : Verb(failure.call) + Sectors(failure.sectors) + " at sector " +
                               std::to_string(failure.sector);
  // The stored error must be an errno value, since strerror looks it up; 5 on Linux gives
  // "Input/output error".
  return text + " failed: " + std::strerror(static_cast<int>(failure.error));
}

std::string FormatFailureLeftText(FormatFailure::Left left) {
  switch (left) {
    case FormatFailure::Left::kNothingWritten:
      return "nothing was written";
    case FormatFailure::Left::kOldVolumeTouched:
      return "the old volume may be partly cleared; the partition may hold no file system now";
    case FormatFailure::Left::kOldVolumeCleared:
      return "the old volume was cleared; the partition holds no file system now";
    case FormatFailure::Left::kNewVolumeUnsure:
      return "the new volume was written, but it may not have reached the disk";
  }
  // Reached just for a value outside the enum.
  return std::string();
}

}  // namespace zt
