// Progress of a long format: bytes written so far out of an expected total,
// and the phase the formatter has reached. Called from the formatting
// thread between writes; an empty function means nobody listens. The
// callbacks must not call back into the formatter.
#pragma once

#include <cstdint>
#include <functional>

namespace zt {

using FormatProgress = std::function<void(uint64_t bytesDone, uint64_t bytesTotal)>;

// The phases of a format, in the order they begin. A phase may come again
// (the new volume is flushed once before its boot sectors are written and
// once after), and a formatter reports only the phases it has; the last
// report of a format that succeeds is kFlushing.
enum class FormatPhase {
  kClearingOldVolume,  // the old boot sectors zeroed and flushed
  kReadTesting,        // the FAT area read back to find unreadable sectors
  kZeroing,            // the new volume's areas zeroed
  kWritingMetadata,    // tables, directories and boot sectors written
  kFlushing,           // the written sectors put on the medium
};

// Called once as each phase begins.
using FormatPhaseReport = std::function<void(FormatPhase phase)>;

// The phase in words for a log or a progress line: "zeroing".
constexpr const char* FormatPhaseName(FormatPhase phase) {
  switch (phase) {
    case FormatPhase::kClearingOldVolume:
      return "clearing the old volume";
    case FormatPhase::kReadTesting:
      return "read-testing the FAT area";
    case FormatPhase::kZeroing:
      return "zeroing";
    case FormatPhase::kWritingMetadata:
      return "writing metadata";
    case FormatPhase::kFlushing:
      return "flushing to the disk";
  }
  return "";
}

}  // namespace zt
