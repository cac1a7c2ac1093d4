/*
 * Builds the words the progress panel shows, such as "title: step 42%, about 30 s left".
 * RunOperationDialog stores the ProgressTitle result in the state, StepOfPhase turns the
 * formatter's phases into steps, and ProgressText joins title, step, percent and time left. The
 * functions here keep no state, so an unchanged ProgressState gives the same text, and
 * ShowProgressState can compare it to skip a repaint.
 */
#include "ui/main_frame/progress_text.h"

#include <cstdio>

namespace zt {

namespace {

const char* StepName(ProgressStep step) {
  switch (step) {
    case ProgressStep::kPreparing:
      return "preparing";
    case ProgressStep::kClearingOldVolume:
      return FormatPhaseName(FormatPhase::kClearingOldVolume);
    case ProgressStep::kReadTesting:
      return FormatPhaseName(FormatPhase::kReadTesting);
    case ProgressStep::kZeroing:
      return FormatPhaseName(FormatPhase::kZeroing);
    case ProgressStep::kWritingMetadata:
      return FormatPhaseName(FormatPhase::kWritingMetadata);
    case ProgressStep::kWritingFileSystem:
      return "writing the file system";
    case ProgressStep::kFlushing:
      return "flushing to the disk";
    case ProgressStep::kWritingTable:
      return "writing the partition table";
    case ProgressStep::kSettling:
      return "waiting for the system to show the partition";
  }
  return "";
}

// Whether the step moves the formatter's byte count.
bool CountsBytes(ProgressStep step) {
  // ShowStep leaves done and total as they were, so a step not listed here must ignore them or it
  // would show a stale percent.
  return step == ProgressStep::kZeroing || step == ProgressStep::kWritingMetadata ||
         step == ProgressStep::kWritingFileSystem;
}

// Empty until an estimate makes sense. The checks also keep the division from a zero done and the
// unsigned total - done from wrapping.
std::string TimeLeft(const ProgressState& s) {
  if (!CountsBytes(s.step) || s.elapsedMs < kTimeLeftAfterMs || s.total == 0 || s.done == 0 ||
      s.done >= s.total) {
    return {};
  }
  // The pace so far holds for the rest.
  const long double left = static_cast<long double>(s.elapsedMs) *
                           static_cast<long double>(s.total - s.done) /
                           static_cast<long double>(s.done);
  // Rounds up: 30000 ms gives 30, 30001 ms gives 31.
  const uint64_t seconds = static_cast<uint64_t>((left + 999) / 1000);
  char text[48];
  // Minutes round to the nearest: 90 s and 149 s give 2, 150 s gives 3.
  if (seconds >= 90) {
    std::snprintf(text, sizeof text, ", about %llu min left",
                  static_cast<unsigned long long>((seconds + 30) / 60));
  } else {
    std::snprintf(text, sizeof text, ", about %llu s left",
                  static_cast<unsigned long long>(seconds == 0 ? 1 : seconds));
  }
  return text;
}

}  // namespace

std::string ProgressText(const ProgressState& s) {
  std::string text = s.title.empty() ? std::string() : s.title + ": ";
  text += StepName(s.step);
  if (CountsBytes(s.step) && s.total > 0) {
    // Capped so that the percent stops at 100; it rounds down, so 999 of 1000 shows 99%.
    const uint64_t done = s.done < s.total ? s.done : s.total;
    char percent[16];
    std::snprintf(percent, sizeof percent, " %d%%", static_cast<int>(done * 100 / s.total));
    text += percent;
  }
  return text + TimeLeft(s);
}

ProgressStep StepOfPhase(FormatPhase phase) {
  switch (phase) {
    case FormatPhase::kClearingOldVolume:
      return ProgressStep::kClearingOldVolume;
    case FormatPhase::kReadTesting:
      return ProgressStep::kReadTesting;
    case FormatPhase::kZeroing:
      return ProgressStep::kZeroing;
    case FormatPhase::kWritingMetadata:
      return ProgressStep::kWritingMetadata;
    case FormatPhase::kFlushing:
      return ProgressStep::kFlushing;
  }
  // Reached only by a value outside the cases above.
  return ProgressStep::kWritingFileSystem;
}

std::string ProgressTitle(int mode, int diskNumber, const std::string& partition,
                          const std::string& fileSystem) {
  char disk[24];
  std::snprintf(disk, sizeof disk, "Disk %d", diskNumber);
  // A create leaves the partition argument out of its title.
  if (mode == 0) {
    return fileSystem.empty() ? "Creating a partition on " + std::string(disk)
                              : "Creating a " + fileSystem + " partition on " + disk;
  }
  std::string title = "Formatting " + std::string(disk);
  if (!partition.empty()) title += ", " + partition;
  if (!fileSystem.empty()) title += " as " + fileSystem;
  return title;
}

}  // namespace zt
