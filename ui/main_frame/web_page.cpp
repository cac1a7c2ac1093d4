#include "ui/main_frame/web_page.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "ui/main_frame/invoking_user.h"

extern char** environ;

namespace zt {

namespace {

bool AcceptableSite(const std::string& site) {
  if (site.rfind("https://", 0) != 0 && site.rfind("http://", 0) != 0) return false;
  for (unsigned char c : site) {
    if (c <= ' ' || c == 0x7F) return false;
  }
  return site.size() > 8;
}

}  // namespace

std::string SiteAddress() {
  const char* setting = std::getenv("DISKFORMATTER_SITE");
  std::string site = setting != nullptr && AcceptableSite(setting) ? setting : kDefaultSiteAddress;
  while (site.size() > 8 && site.back() == '/') site.pop_back();
  return site;
}

std::string HomePageAddress() { return SiteAddress() + "/?ref=tessaly"; }

std::string ProductPageAddress() { return SiteAddress() + "/products?ref=tessaly"; }

namespace {

// xdg-open's path by the PATH the child gets; empty when it is not there.
std::string FindProgram(const std::string& name, const std::vector<std::string>& env) {
  std::string path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& e : env) {
    if (e.rfind("PATH=", 0) == 0) path = e.substr(5);
  }
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

void ReapInBackground(pid_t pid) {
  // xdg-open returns once the browser has been asked; waiting for it on the
  // side keeps the window responsive and leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

// Forks, becomes user (groups, group, user, in that order, and checks that
// root cannot be had back), and execs program. false when the child could
// not switch or exec; it tells the parent through a close-on-exec pipe.
bool SpawnAsUser(const InvokingUser& user, const std::string& program, const std::string& address,
                 const std::vector<std::string>& env) {
  std::vector<std::string> args = {program, address};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    // Only calls that are safe between fork and exec from here on.
    close(pipeFds[0]);
    int err = 0;
    if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
        setuid(user.uid) != 0 || setuid(0) == 0 || getuid() != user.uid || geteuid() != user.uid) {
      err = errno != 0 ? errno : EPERM;
    } else {
      if (chdir(user.home.c_str()) != 0 && chdir("/") != 0) {
        // Nowhere to stand is no reason to refuse the page.
      }
      const int devNull = open("/dev/null", O_RDONLY);
      if (devNull >= 0 && devNull != 0) {
        dup2(devNull, 0);
        close(devNull);
      }
      execve(argv[0], argv.data(), envp.data());
      err = errno;
    }
    if (write(pipeFds[1], &err, sizeof err) < 0) {
      // The parent sees a closed pipe without a number and counts it a failure.
    }
    _exit(127);
  }
  close(pipeFds[1]);
  int childError = 0;
  ssize_t n;
  do {
    n = read(pipeFds[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  close(pipeFds[0]);
  if (n != 0) {
    // The child wrote why it did not exec: it has ended or is ending.
    int status = 0;
    waitpid(pid, &status, 0);
    Diag("xdg-open as uid %u could not start (%d)", static_cast<unsigned>(user.uid), childError);
    return false;
  }
  ReapInBackground(pid);
  return true;
}

// The program's own user: no switch.
PageOpening SpawnAsSelf(const std::string& address) {
  std::string program = "xdg-open";
  std::string arg = address;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser reads nothing of ours; every other descriptor of the
  // program is close-on-exec.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Diag("xdg-open could not start (%d)", rc);
    return PageOpening::kFailed;
  }
  ReapInBackground(pid);
  return PageOpening::kStarted;
}

}  // namespace

PageOpening StartWebPage(const std::string& address) {
  if (geteuid() != 0) return SpawnAsSelf(address);
  // Root opens nothing for itself: a browser running as root would run all
  // of the web with root's rights.
  const std::optional<InvokingUser> user = FindInvokingUser();
  if (!user) return PageOpening::kNoUser;
  const std::vector<std::string> env = EnvironmentFor(*user);
  const std::string program = FindProgram("xdg-open", env);
  if (program.empty()) {
    Diag("xdg-open is not in PATH");
    return PageOpening::kFailed;
  }
  return SpawnAsUser(*user, program, address, env) ? PageOpening::kStarted : PageOpening::kFailed;
}

bool OpenWebPage(const std::string& address) {
  return StartWebPage(address) == PageOpening::kStarted;
}

std::string WebPageByHandText(const std::string& address) {
  return "Open this page in your browser: " + address;
}

}  // namespace zt
