/*
 * Keeps the progress count and the failure record that a formatter shares with its caller.
 */
#include "format/format_report.h"

#include <algorithm>

namespace zt {

uint32_t FormatReport::NoteFailure(FormatFailure::Call call, uint64_t sector, uint64_t sectors,
                                   uint32_t error) {
  m_failure.call = call;
  m_failure.sector = sector;
  m_failure.sectors = sectors;
  m_failure.error = error;
  // Copies m_left as it stands now, so a formatter must update m_left before the call whose
  // failure it should describe.
  m_failure.left = m_left;
  return error;
}

void FormatReport::Progress(uint64_t bytes) {
  m_bytesDone += bytes;
  // Capped so a listener does not see more than 100%: 1200 bytes done of 1000 are reported as
  // 1000.
  if (m_progress && m_bytesTotal != 0)
    m_progress(std::min(m_bytesDone, m_bytesTotal), m_bytesTotal);
}

void FormatReport::ReportPhase(FormatPhase phase) const {
  if (m_phase) m_phase(phase);
}

}  // namespace zt
