// Wakes a backend's wait for native events when one of a set of file
// descriptors becomes readable. A helper thread polls the descriptors (and
// nothing else: it never reads them, never touches the window system) and
// calls the wake function once; it stays quiet until the next Arm, which
// the window system makes after it has serviced what was readable. So a
// descriptor that stays readable wakes the wait once per round, not in a
// spin.
#pragma once

#include <poll.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zt {

class ReadableFdWaker {
 public:
  // `wake` is called on the helper thread; it must be safe there (SDL_PushEvent is).
  explicit ReadableFdWaker(std::function<void()> wake);
  ~ReadableFdWaker();
  ReadableFdWaker(const ReadableFdWaker&) = delete;
  ReadableFdWaker& operator=(const ReadableFdWaker&) = delete;

  // Watch `fds` (each for its events) from now on (empty: none) and wake at
  // the next ready one.
  void Arm(const std::vector<pollfd>& fds);

 private:
  void Run();

  std::function<void()> m_wake;
  std::mutex m_mutex;
  std::vector<pollfd> m_fds;
  bool m_armed = false;
  bool m_stop = false;
  int m_control = -1;  // eventfd: tells the thread that the set or state changed
  std::thread m_thread;
};

}  // namespace zt
