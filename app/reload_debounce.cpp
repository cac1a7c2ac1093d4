#include "app/reload_debounce.h"

#include <algorithm>

namespace zt {

void ReloadDebounce::Note(uint64_t now) {
  if (!m_pending) m_first = now;
  m_pending = true;
  m_last = now;
}

void ReloadDebounce::Hold(bool held) {
  if (m_held && !held && m_pending) {
    // What came while the operation ran is shown as soon as it is over.
    m_immediate = true;
  }
  m_held = held;
}

std::optional<uint64_t> ReloadDebounce::DueIn(uint64_t now) const {
  if (!m_pending || m_held) return std::nullopt;
  if (m_immediate) return 0;
  const uint64_t due = std::min(m_last + kQuietMs, m_first + kLongestMs);
  return due > now ? due - now : 0;
}

}  // namespace zt
