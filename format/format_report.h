// What a formatter tells its caller while it runs: bytes written against the
// expected total, the phase it has reached, and the disk call that ended it
// with what that call left on the disk. The three formatters keep this state
// the same way, so it is kept here once.
#pragma once

#include <cstdint>
#include <utility>

#include "format/format_failure.h"
#include "format/format_progress.h"

namespace zt {

class FormatReport {
 public:
  void SetProgressCallback(FormatProgress progress) { m_progress = std::move(progress); }
  // Told as each phase of the writes begins.
  void SetPhaseCallback(FormatPhaseReport phase) { m_phase = std::move(phase); }
  // The disk call that ended the last format, when one did.
  const FormatFailure& Failure() const { return m_failure; }

 protected:
  // Keeps the failed call with what the format has left so far; returns
  // `error`, so a caller can `return NoteFailure(...)`.
  uint32_t NoteFailure(FormatFailure::Call call, uint64_t sector, uint64_t sectors, uint32_t error);
  // Counts `bytes` as written. Before the total is known (while an old volume
  // is cleared) there is nothing to report against, so nothing is reported.
  void Progress(uint64_t bytes);
  void ReportPhase(FormatPhase phase) const;

  FormatProgress m_progress;
  FormatPhaseReport m_phase;
  uint64_t m_bytesDone = 0;
  uint64_t m_bytesTotal = 0;
  FormatFailure::Left m_left = FormatFailure::Left::kNothingWritten;
  FormatFailure m_failure;
};

}  // namespace zt
