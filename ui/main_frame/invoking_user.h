// The user a program running as root was started for: the one pkexec
// (PKEXEC_UID) or sudo (SUDO_UID) elevated it from. Programs the window
// starts for the user, such as the browser, run as that user, never as
// root; the switch happens in the child before exec.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zt {

struct InvokingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;  // "/" when the account has none that exists
  std::vector<gid_t> groups;
};

// For a process running as root: the user of PKEXEC_UID, else of SUDO_UID
// (a decimal uid other than 0 that the user database knows). Empty when
// there is none, and for a process that is not root (it runs as its user
// already).
std::optional<InvokingUser> FindInvokingUser();

// The environment a program started for user gets: HOME, USER, LOGNAME and
// PATH, the display this process shows on (DISPLAY and XAUTHORITY, or
// WAYLAND_DISPLAY) and the user's session: XDG_RUNTIME_DIR and the session
// bus at /run/user/UID/bus when they exist. Nothing else of root's
// environment is passed on.
std::vector<std::string> EnvironmentFor(const InvokingUser& user);

}  // namespace zt
