#include "ui/main_frame/web_page.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "base/diagnostics.h"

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

bool OpenWebPage(const std::string& address) {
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
    return false;
  }
  // xdg-open returns once the browser has been asked; waiting for it on the
  // side keeps the window responsive and leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace zt
