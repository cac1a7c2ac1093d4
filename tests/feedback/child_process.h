// Child processes for the dialog tests: started from an argument vector and
// an explicit environment (never through a shell), waited for with a
// deadline, and killed when a test ends early, so no test can leave a
// program or an X server behind.
#ifndef ZT_TESTS_FEEDBACK_CHILD_PROCESS_H_
#define ZT_TESTS_FEEDBACK_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zt::test {

// An environment as name -> value, turned into "NAME=value" at spawn time.
using Environment = std::map<std::string, std::string>;

// The current process's environment.
Environment CurrentEnvironment();

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up on PATH). `keepFd`, when not -1, stays open in
  // the child under the same number. Returns false when it cannot start.
  bool Start(const std::vector<std::string>& argv, const Environment& env, int keepFd = -1);

  // Waits until the child ends or `timeout` passes; the exit status, or
  // -signal when it was killed; empty on timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

  bool Running();
  pid_t Pid() const { return m_pid; }
  // SIGKILL and reap; harmless when the child has ended.
  void Kill();
  // SIGTERM, so the child can clean up, then Kill when it has not ended
  // within `grace`.
  void Terminate(std::chrono::milliseconds grace);

 private:
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

struct ToolResult {
  int status = -1;  // exit status; -1 when it could not run or timed out
  std::string output;
};

// Runs a short-lived tool, collecting its standard output; it is killed when
// it takes longer than `timeout`.
ToolResult RunTool(const std::vector<std::string>& argv, const Environment& env,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace zt::test

#endif  // ZT_TESTS_FEEDBACK_CHILD_PROCESS_H_
