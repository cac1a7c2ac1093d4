/*
 * Runs the helper thread that polls the descriptors. Arm stores the set under m_mutex and signals
 * the eventfd; Run copies the set under the same lock but polls without it, so Arm never waits for
 * a poll to end. Before each wake the thread disarms itself.
 */
#include "ui/toolkit/window/backend/readable_fd_waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace zt {

namespace {

void Signal(int fd) {
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Drain(int fd) {
  uint64_t count = 0;
  // Reading an eventfd resets its counter, so several signals are cleared at once.
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace

ReadableFdWaker::ReadableFdWaker(std::function<void()> wake) : m_wake(std::move(wake)) {
  m_control = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_control >= 0) m_thread = std::thread([this] { Run(); });
}

ReadableFdWaker::~ReadableFdWaker() {
  if (m_thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    // Must follow m_stop: the woken thread checks the flag and exits, otherwise the join would
    // hang.
    Signal(m_control);
    m_thread.join();
  }
  if (m_control >= 0) close(m_control);
}

void ReadableFdWaker::Arm(const std::vector<pollfd>& fds) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool same = std::equal(
        fds.begin(), fds.end(), m_fds.begin(), m_fds.end(),
        [](const pollfd& a, const pollfd& b) { return a.fd == b.fd && a.events == b.events; });
    if (m_armed && same) return;
    m_fds = fds;
    m_armed = true;
  }
  Signal(m_control);
}

void ReadableFdWaker::Run() {
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop) return;
      polled.assign(1, pollfd{m_control, POLLIN, 0});
      // Disarmed, the thread waits for the control descriptor alone.
      if (m_armed) {
        for (const pollfd& p : m_fds) polled.push_back(pollfd{p.fd, p.events, 0});
      }
    }
    const int n = poll(polled.data(), polled.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (polled[0].revents != 0) Drain(m_control);
    bool readable = false;
    // Errors and hang-ups count too, since poll reports them unasked.
    for (size_t i = 1; i < polled.size(); ++i) readable = readable || polled[i].revents != 0;
    if (!readable) continue;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Re-armed meanwhile with another set: look again before waking.
      if (!m_armed) continue;
      m_armed = false;
    }
    // Called without the lock, so an Arm made meanwhile is not blocked.
    m_wake();
  }
}

}  // namespace zt
