// The settings directory every program uses: XDG_CONFIG_HOME, then HOME,
// then the account's home, and never the root of the file system.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/disk_autoplay.h"
#include "base/xdg_paths.h"
#include "disk/private_profile.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

using test::ScopedEnv;

std::string AccountConfigDir() {
  const passwd* pw = getpwuid(getuid());
  const std::string home = pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
  if (home.size() < 2 || home[0] != '/') return "";
  return (home.back() == '/' ? home.substr(0, home.size() - 1) : home) + "/.config";
}

TEST(UserConfigDir, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::string account = AccountConfigDir();
  const Case cases[] = {
      {"/x/config", "/home/u", "/x/config"},
      {"relative/config", "/home/u", "/home/u/.config"},  // relative values are ignored
      {"", "/home/u/", "/home/u/.config"},
      {nullptr, "/home/u", "/home/u/.config"},
      {nullptr, nullptr, account},  // the user database
      {nullptr, "", account},
      {nullptr, "relative", account},
      {nullptr, "/", account},  // never the root of the file system
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserConfigDir(), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(UserConfigFile("a/b.ini"), c.expected.empty() ? "" : c.expected + "/a/b.ini");
  }
}

// The program's settings file follows the same rule: with HOME unset it goes
// to the account's home, not to "/.config".
TEST(UserConfigDir, SettingsFileWithoutHome) {
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::string account = AccountConfigDir();
  EXPECT_EQ(SettingsFilePath(), account.empty() ? "" : account + "/diskformatter/settings.ini");
  EXPECT_NE(SettingsFilePath().rfind("/.config", 0), 0u) << SettingsFilePath();
}

TEST(UserConfigDir, AutoPlayWritesUnderXdgConfigHome) {
  test::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  ScopedEnv home("HOME", nullptr);
  {
    DiskAutoPlay autoPlay;
    EXPECT_TRUE(autoPlay.Disable(false));
  }
  EXPECT_EQ(GetPrivateProfileString(dir.File("diskformatter/settings.ini"), "AutoplayHandlers",
                                    "DisableAutoplay", ""),
            "0");
}

}  // namespace
}  // namespace zt
