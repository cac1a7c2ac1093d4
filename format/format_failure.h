// What stopped a format at one of its calls to the disk: the call (read,
// write, zero or flush), the sectors it covered, the system's error, and
// how far the format had come, which says what the partition holds now.
// The formatters fill it in where a call fails; they never print it. The
// apply sequence turns it into the cause line the user sees.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

struct FormatFailure {
  enum class Call : uint8_t { kNone, kRead, kWrite, kZero, kFlush };
  // What the partition holds after the failure.
  enum class Left : uint8_t {
    kNothingWritten,    // the old volume is as it was
    kOldVolumeTouched,  // the call that clears the old boot sector failed
    kOldVolumeCleared,  // the old boot sector is gone; no new one is there
    kNewVolumeUnsure,   // the new boot sector was written but not flushed
  };

  Call call = Call::kNone;
  uint64_t sector = 0;   // first sector of the call, on the whole disk
  uint64_t sectors = 0;  // sectors the call covered (none for a flush)
  uint32_t error = 0;    // errno of the call
  Left left = Left::kNothingWritten;

  bool Happened() const { return call != Call::kNone; }
};

// "writing 8 sectors at sector 2048 failed: Input/output error",
// "flushing the drive failed: ..."; empty when nothing failed.
std::string FormatFailureCallText(const FormatFailure& failure);

// What a failed format of an existing partition leaves there, as a clause:
// "nothing was written", "the old volume was cleared; the partition holds
// no file system now", ...
std::string FormatFailureLeftText(FormatFailure::Left left);

}  // namespace zt
