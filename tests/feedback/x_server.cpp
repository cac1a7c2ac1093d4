/*
 * Starts Xvfb as a child process and learns its display number through a pipe. Start reads the
 * pipe until a newline arrives or the deadline passes, then stores the number as ":N" or kills the
 * child and reports failure.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zt::test {

bool PrivateXServer::Start(const Environment& env) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // -displayfd makes the server choose a free display and write its number
  // to the descriptor once it accepts connections.
  const bool started = m_server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                      env, fds[1]);
  // The parent must drop its write end, or read could never report end of file after the server
  // exits early.
  close(fds[1]);
  std::string number;
  if (started) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (number.find('\n') == std::string::npos) {
      // Taken anew on each pass, so interrupted polls and partial reads do not extend the minute.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd p = {fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  // The newline proves the number complete: a first read of "1" may be the start of "10".
  if (number.find('\n') == std::string::npos) {
    m_server.Kill();
    return false;
  }
  m_display = ':' + number.substr(0, number.find('\n'));
  return true;
}

}  // namespace zt::test
