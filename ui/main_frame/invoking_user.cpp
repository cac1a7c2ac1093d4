/*
 * Works out which user a root process acts for and builds the environment for programs started as
 * that user. FindInvokingUser takes a uid from the elevation settings and completes it from the
 * user database; EnvironmentFor turns that result into NAME=value strings, checking the disk for
 * the session's folder and bus. The process's own identity stays as it is.
 */
#include "ui/main_frame/invoking_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace zt {

namespace {

// A uid from the setting: decimal digits only, not 0.
std::optional<uid_t> UidSetting(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] == '\0') return std::nullopt;
  unsigned long long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(*p - '0');
    // Testing after each digit keeps value from wrapping. 4294967294 is the largest uid accepted,
    // as 4294967295 is (uid_t)-1, which is no valid user.
    if (value > 0xFFFFFFFEull) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uid_t>(value);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

void PassOn(std::vector<std::string>& env, const char* name) {
  if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0')
    env.push_back(std::string(name) + "=" + value);
}

}  // namespace

std::optional<InvokingUser> FindInvokingUser() {
  if (geteuid() != 0) return std::nullopt;
  std::optional<uid_t> uid = UidSetting("PKEXEC_UID");
  if (!uid) uid = UidSetting("SUDO_UID");
  if (!uid) return std::nullopt;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fallback. The strings of entry point into
  // this buffer, so they are copied into user before it goes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown uid is no error to getpwuid_r: it returns 0 and leaves found null.
  if (getpwuid_r(*uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  InvokingUser user;
  user.uid = found->pw_uid;
  user.gid = found->pw_gid;
  user.name = found->pw_name != nullptr ? found->pw_name : "";
  user.home = found->pw_dir != nullptr && IsFolder(found->pw_dir) ? found->pw_dir : "/";
  int count = 32;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  // When the array is too small the call fails and puts the needed number in count, so the second
  // try fits.
  if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(static_cast<size_t>(count));
  // If both tries failed, the primary group stands alone.
  if (groups.empty()) groups.push_back(user.gid);
  user.groups = groups;
  return user;
}

std::vector<std::string> EnvironmentFor(const InvokingUser& user) {
  std::vector<std::string> env = {"HOME=" + user.home, "USER=" + user.name, "LOGNAME=" + user.name};
  const char* path = std::getenv("PATH");
  env.push_back(std::string("PATH=") +
                (path != nullptr && path[0] != '\0' ? path : "/usr/local/bin:/usr/bin:/bin"));
  PassOn(env, "DISPLAY");
  PassOn(env, "XAUTHORITY");
  PassOn(env, "WAYLAND_DISPLAY");
  PassOn(env, "LANG");
  const std::string runtime = "/run/user/" + std::to_string(user.uid);
  // For uid 1000 this is /run/user/1000, given only if the folder exists.
  if (IsFolder(runtime)) env.push_back("XDG_RUNTIME_DIR=" + runtime);
  if (Exists(runtime + "/bus"))
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
  return env;
}

}  // namespace zt
