// Runs an external program (a validator such as sfdisk or fsck.fat) with an
// argument vector, never through a shell, feeding it stdin text and
// collecting its stdout. Returns the exit status, or -1 when it could not be
// started.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace zt::testing {

inline int RunTool(const std::vector<std::string>& argv, const std::string& input = "",
                   std::string* output = nullptr, std::string* errors = nullptr) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(in[1]);
  std::string o, e;
  char buf[4096];
  // Drain both pipes; stderr output of validators is small.
  for (bool outOpen = true, errOpen = true; outOpen || errOpen;) {
    if (outOpen) {
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n > 0)
        o.append(buf, static_cast<size_t>(n));
      else
        outOpen = false;
    } else if (errOpen) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n > 0)
        e.append(buf, static_cast<size_t>(n));
      else
        errOpen = false;
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = o;
  if (errors) *errors = e;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zt::testing
