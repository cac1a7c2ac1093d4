// When the disk list reloads after changes seen outside: once things have
// been quiet for a moment (300 ms after the last change), so a burst of
// events (a table written, each partition announced) gives one reload; but
// no later than a second after the first change, so a drive that is
// written on and on still shows. While an operation of the window runs
// nothing is due: its model must stay; once it is over a waiting reload is
// due at once. Times are milliseconds of any steady clock.
#pragma once

#include <cstdint>
#include <optional>

namespace zt {

class ReloadDebounce {
 public:
  static constexpr uint64_t kQuietMs = 300;
  static constexpr uint64_t kLongestMs = 1000;

  // A change that the list should show was seen at `now`.
  void Note(uint64_t now);
  // Operations hold the reload back while they run.
  void Hold(bool held);
  bool Held() const { return m_held; }
  // Whether a reload waits (due or not).
  bool Pending() const { return m_pending; }
  // Milliseconds from `now` until the reload is due; nullopt when none
  // waits or it is held.
  std::optional<uint64_t> DueIn(uint64_t now) const;
  bool Due(uint64_t now) const { return DueIn(now) == std::optional<uint64_t>(0); }
  // The list was reloaded: whatever waited is shown.
  void Reloaded() {
    m_pending = false;
    m_immediate = false;
  }

 private:
  bool m_pending = false;
  bool m_held = false;
  bool m_immediate = false;  // released from a hold with a reload waiting
  uint64_t m_first = 0;
  uint64_t m_last = 0;
};

}  // namespace zt
