/*
 * Starts programs without a shell, waits for them against a deadline, and collects the output of
 * short-lived tools. ChildProcess handles a long-running child: Start records its pid, and Wait or
 * Kill reaps it, swaps the pid for -1 and keeps the decoded status for later calls. RunTool does
 * the whole cycle in one call and reads the tool's output through a pipe. Both spawn through the
 * same helper, so the child sees exactly the environment passed in.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace zt::test {
namespace {

using Clock = std::chrono::steady_clock;

bool SpawnWith(const std::vector<std::string>& argv, const Environment& env,
               posix_spawn_file_actions_t* actions, pid_t* pid) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  // Pointers are taken only once envStrings is complete, because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // PATH lookup uses this process's PATH, like a shell would.
  return posix_spawnp(pid, args[0], actions, nullptr, args.data(), envp.data()) == 0;
}

// Exit code 3 gives 3, and death by SIGKILL (signal 9) gives -9, so the sign tells the two apart.
std::optional<int> DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

Environment CurrentEnvironment() {
  Environment env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The first '=' ends the name, so "A=b=c" becomes A with the value "b=c"; an entry without one
    // is skipped.
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  return env;
}

bool HaveProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const Environment& env, int keepFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the descriptor asked for is made inheritable; every other one the
  // tests open carries O_CLOEXEC.
  if (keepFd >= 0) {
    const int flags = fcntl(keepFd, F_GETFD);
    fcntl(keepFd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  const bool started = SpawnWith(argv, env, &actions, &m_pid);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) m_pid = -1;
  m_status.reset();
  return started;
}

// The deadline is checked after waitpid, so a zero timeout still polls once. A child can be reaped
// only once, hence the stored status answers repeated calls.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (m_status) return m_status;
  if (m_pid < 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      m_status = DecodeStatus(status);
      m_pid = -1;
      return m_status;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// May reap the child as a side effect; its status stays available to a later Wait.
bool ChildProcess::Running() {
  return m_pid >= 0 && !Wait(std::chrono::milliseconds(0)).has_value();
}

void ChildProcess::Kill() {
  if (m_pid < 0) return;
  kill(m_pid, SIGKILL);
  int status = 0;
  // SIGKILL cannot be caught, so this blocking wait is short; it is repeated only when a signal
  // interrupts it.
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_status = DecodeStatus(status);
  m_pid = -1;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace) {
  if (m_pid < 0) return;
  kill(m_pid, SIGTERM);
  if (!Wait(grace)) Kill();
}

ToolResult RunTool(const std::vector<std::string>& argv, const Environment& env,
                   std::chrono::milliseconds timeout) {
  ToolResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid = -1;
  const bool started = SpawnWith(argv, env, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or read would never report end of file after the tool exits.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return result;
  }
  const auto deadline = Clock::now() + timeout;
  bool timedOut = false;
  for (;;) {
    // Recomputed on each pass, so a tool that keeps printing cannot extend its deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p = {fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // After a timeout or a fatal signal the status stays -1, while output read so far is kept.
  if (!timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace zt::test
