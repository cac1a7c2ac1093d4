#include "base/xdg_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zt {
namespace {

// A usable base directory: absolute and not the root itself.
bool IsUsableHome(const char* dir) { return dir != nullptr && dir[0] == '/' && dir[1] != '\0'; }

std::string AccountHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return {};
  return IsUsableHome(found->pw_dir) ? std::string(found->pw_dir) : std::string();
}

}  // namespace

std::string UserConfigDir() {
  // Relative values are ignored, as the base directory rules require.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return config;
  std::string home;
  if (const char* env = std::getenv("HOME"); IsUsableHome(env)) {
    home = env;
  } else {
    home = AccountHome();
  }
  if (home.empty()) return {};
  if (home.back() == '/') home.pop_back();
  return home + "/.config";
}

std::string UserConfigFile(const std::string& relative) {
  const std::string dir = UserConfigDir();
  return dir.empty() ? std::string() : dir + "/" + relative;
}

}  // namespace zt

namespace zt {

bool IsPrivateFolder(const std::string& dir, uid_t uid, bool exactMode) {
  struct stat st {};
  if (dir.empty() || dir[0] != '/' || lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid) return false;
  const mode_t bits = st.st_mode & 07777;
  return exactMode ? bits == 0700 : (bits & 022) == 0;
}

std::string ProgramRuntimeDir() {
  const uid_t uid = geteuid();
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && IsPrivateFolder(runtime, uid, false))
    return runtime;
  std::string own;
  if (uid == 0) {
    own = kRootRuntimeDir;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    own = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (own.size() > 1 && own.back() == '/') own.pop_back();
    own += "/zelvaran-tessaly-" + std::to_string(uid);
  }
  // mkdir never follows a symbolic link planted under the name, and an
  // existing entry is then checked, never changed.
  mkdir(own.c_str(), 0700);
  return IsPrivateFolder(own, uid, true) ? own : std::string();
}

}  // namespace zt
