/*
 * Tells from the effective uid whether the process is root and, on request, runs a program through
 * pkexec as a child that it waits for. Failures to start, to wait or to exit normally all become
 * -1, so any other result is the child's own exit code.
 */
#include "ui/main_frame/administrator_rights.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/diagnostics.h"
#include "base/error_table.h"

extern char** environ;

namespace zt {

namespace {

// pkexec's own exit codes: the user dismissed the dialog, or was not
// authorised.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;
constexpr int kRightsErrorCode = -20;

}  // namespace

bool HasAdministratorRights() { return geteuid() == 0; }

bool RightsMissingFor(bool disksNamed) { return !disksNamed && !HasAdministratorRights(); }

int RunElevated(const std::string& program, const std::vector<std::string>& args) {
  // The elevated copy must never try again, whatever it finds.
  if (std::getenv("PKEXEC_UID") != nullptr) return -1;
  std::vector<std::string> words = {"pkexec", program};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers borrow the strings in words, which must stay unchanged until the spawn; exec
  // needs the closing null.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "pkexec", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Diag("pkexec could not start (%d)", rc);
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal has no exit code to pass on.
  if (!WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  // A spawn whose exec fails in the child can also show up as 127, and ends here too.
  if (code == kPkexecDismissed || code == kPkexecNotAuthorised) return -1;
  return code;
}

std::string RightsMissingText() { return GetErrorMessage(kRightsErrorCode); }

}  // namespace zt
