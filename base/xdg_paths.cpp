#include "base/xdg_paths.h"

#include <pwd.h>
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
