/*
 * Runs external programs and hands back their exit status and output. The public runners differ
 * only in how they call one shared routine, which creates the pipes, forks, feeds the input,
 * drains the output and then reaps the child. A result of -1 covers an empty command, a failed
 * pipe or fork and a child killed by a signal, while 127 is what the child returns when exec
 * fails.
 */
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace zt::test {

namespace {

// The child's environment: ours with LC_ALL=C. Built before fork, since the
// child may only call async-signal-safe functions.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// The pointers refer into `words`, which must therefore outlive them and stay unchanged; the
// closing null is the end marker exec needs.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

void ClosePair(int p[2]) {
  if (p[0] >= 0) close(p[0]);
  if (p[1] >= 0) close(p[1]);
}

// merge: stderr goes where stdout goes. errors == nullptr (unmerged): stderr
// goes to /dev/null.
int Run(const std::vector<std::string>& argv, const std::string& input, std::string* output,
        std::string* errors, bool merge) {
  if (argv.empty()) return -1;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const bool wantErr = !merge && errors != nullptr;

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec drops the original descriptors in the child, while the dup2 copies survive exec.
  // Without it the child would hold the write end of its own stdin and never see end of input.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
      (wantErr && pipe2(err, O_CLOEXEC) != 0)) {
    ClosePair(in);
    ClosePair(out);
    ClosePair(err);
    return -1;
  }
  const int devnull = (!merge && !wantErr) ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (merge) {
      dup2(out[1], 2);
    } else if (wantErr) {
      dup2(err[1], 2);
    } else if (devnull >= 0) {
      dup2(devnull, 2);
    }
    execvpe(argp[0], argp.data(), envp.data());
    // _exit skips the parent's exit handlers and buffered output, which fork copied into the
    // child.
    _exit(127);
  }
  if (devnull >= 0) close(devnull);
  close(in[0]);
  // The parent must give up its copy of the write end, or its reads would never reach end of file.
  close(out[1]);
  if (err[1] >= 0) close(err[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    if (err[0] >= 0) close(err[0]);
    return -1;
  }
  size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(in[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Tells a program that reads stdin to the end that no more is coming.
  close(in[1]);

  // Drain stdout and stderr together, so neither can fill up and stall the
  // program while we wait on the other.
  std::string o, e;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  const nfds_t count = err[0] >= 0 ? 2 : 1;
  int openPipes = static_cast<int>(count);
  char buf[4096];
  while (openPipes > 0) {
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // A closed pipe reports a hang-up in revents, so the read below still runs and returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        (i == 0 ? o : e).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].fd >= 0) close(fds[i].fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (output != nullptr) *output = o;
  if (errors != nullptr && !merge) *errors = e;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunTool(const std::vector<std::string>& argv, const std::string& input, std::string* output,
            std::string* errors) {
  return Run(argv, input, output, errors, false);
}

int RunToolMerged(const std::vector<std::string>& argv, std::string* output) {
  return Run(argv, "", output, nullptr, true);
}

int Shell(const std::string& command, std::string* output) {
  return Run({"/bin/sh", "-c", command}, "", output, nullptr, true);
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  result.status = Shell(command, &result.output);
  return result;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // A single quote cannot be escaped inside single quotes, so it's becomes 'it'\''s': close,
    // escaped quote, reopen.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string FindTool(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::istringstream parts(path);
    std::string dir;
    while (std::getline(parts, dir, ':')) {
      // An empty PATH entry means the current directory and is skipped.
      if (!dir.empty()) dirs.push_back(dir);
    }
  }
  // These come after PATH because an ordinary user's PATH often lacks the sbin directories, where
  // many disk tools live.
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) dirs.emplace_back(dir);
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool HaveTool(const std::string& name) { return !FindTool(name).empty(); }

}  // namespace zt::test
