// What the program starts: xdg-open for the web pages and pkexec for the
// administrator rights, each with an argument vector. Stand-ins for both
// programs, put first in PATH, record the arguments they get.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "stand_in.h"
#include "tests/support/temp_dir.h"
#include "ui/main_frame/administrator_rights.h"
#include "ui/main_frame/web_page.h"

namespace zt {
namespace {

TEST(WebPageTest, AddressesFromTheSiteSetting) {
  {
    ScopedEnv site("DISKFORMATTER_SITE", nullptr);
    EXPECT_EQ(HomePageAddress(), "https://www.zelvaran-tessaly.example/?ref=tessaly");
    EXPECT_EQ(ProductPageAddress(), "https://www.zelvaran-tessaly.example/products?ref=tessaly");
  }
  {
    ScopedEnv site("DISKFORMATTER_SITE", "http://mirror.example/zt/");
    EXPECT_EQ(HomePageAddress(), "http://mirror.example/zt/?ref=tessaly");
    EXPECT_EQ(ProductPageAddress(), "http://mirror.example/zt/products?ref=tessaly");
  }
  // Anything but a plain web address falls back to the default.
  for (const char* bad : {"--help", "file:///etc/passwd", "https://a b.example", "https://",
                          "javascript:alert(1)", "https://x.example\n--new-window"}) {
    ScopedEnv site("DISKFORMATTER_SITE", bad);
    EXPECT_EQ(SiteAddress(), kDefaultSiteAddress) << bad;
  }
}

// Run as root, a page is only ever opened for the user the program was
// elevated for: these tests then play that user with nobody's uid, in a
// folder that user may write.
void PlayTheInvokingUser(const test::TempDir& dir) {
  if (geteuid() != 0) return;
  chmod(dir.path().c_str(), 0777);
  setenv("PKEXEC_UID", "65534", 1);
}

TEST(WebPageTest, XdgOpenGetsTheAddressAsOneArgument) {
  test::TempDir dir;
  ScopedEnv elevated("PKEXEC_UID", nullptr);
  PlayTheInvokingUser(dir);
  WriteStandIn(dir.path(), "xdg-open", 0);
  ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
  // Shell words in the address stay literal: no shell ever sees it.
  const std::string marker = dir.File("ran");
  const std::string address = "https://x.example/$(touch " + marker + ");touch " + marker;
  ASSERT_TRUE(OpenWebPage(address));
  EXPECT_EQ(ReadArgs(dir.File("xdg-open.args")), address + "\n");
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0);
}

TEST(WebPageTest, MissingXdgOpenIsReported) {
  test::TempDir dir;
  ScopedEnv elevated("PKEXEC_UID", nullptr);
  PlayTheInvokingUser(dir);
  ScopedEnv path("PATH", dir.path().c_str());
  EXPECT_FALSE(OpenWebPage("https://x.example/"));
  EXPECT_EQ(StartWebPage("https://x.example/"), PageOpening::kFailed);
}

// As root, xdg-open runs as the user of PKEXEC_UID (else SUDO_UID) with
// that user's groups, home and session and nothing else of root's
// environment; with no user to return to, nothing runs at all.
TEST(WebPageTest, AsRootTheBrowserRunsAsTheInvokingUserOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a program as another user";
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string record = dir.File("who");
  const std::string standIn = dir.File("xdg-open");
  std::ofstream(standIn) << R"(#!/bin/sh
{ id -u; id -g; id -G; printf '%s\n' "$HOME" "$DISPLAY" "${LD_PRELOAD-unset}" "${ZT_SECRET-unset}" "$1"; } > ')"
                         << record << ".tmp'\n/bin/mv '" << record << ".tmp' '" << record << "'\n";
  ASSERT_EQ(chmod(standIn.c_str(), 0755), 0);
  ScopedEnv path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
  ScopedEnv display("DISPLAY", ":77");
  ScopedEnv secret("ZT_SECRET", "root's");
  const std::string nobodyGroup = std::to_string(getpwuid(65534)->pw_gid);
  const struct {
    const char* pkexec;
    const char* sudo;
  } users[] = {{"65534", nullptr}, {nullptr, "65534"}, {"65534", "0"}};
  for (const auto& u : users) {
    ScopedEnv pkexec("PKEXEC_UID", u.pkexec);
    ScopedEnv sudo("SUDO_UID", u.sudo);
    unlink(record.c_str());
    ASSERT_EQ(StartWebPage("https://x.example/a"), PageOpening::kStarted);
    const std::string seen = ReadArgs(record);
    const std::string home = getpwuid(65534)->pw_dir;
    EXPECT_EQ(seen, "65534\n" + nobodyGroup + "\n" + nobodyGroup + "\n" +
                        (access(home.c_str(), F_OK) == 0 ? home : "/") +
                        "\n:77\nunset\nunset\nhttps://x.example/a\n");
  }
  // No user to return to: root itself, nothing, or not a number.
  for (const char* none : {static_cast<const char*>(nullptr), "0", "65534x", "", "-1"}) {
    ScopedEnv pkexec("PKEXEC_UID", none);
    ScopedEnv sudo("SUDO_UID", nullptr);
    unlink(record.c_str());
    EXPECT_EQ(StartWebPage("https://x.example/a"), PageOpening::kNoUser) << (none ? none : "unset");
  }
  EXPECT_NE(access(record.c_str(), F_OK), 0);
  EXPECT_EQ(WebPageByHandText("https://x.example/a"),
            "Open this page in your browser: https://x.example/a");
}

TEST(AdministratorRightsTest, NamedDisksNeedNoRights) {
  EXPECT_FALSE(RightsMissingFor(true));
  EXPECT_EQ(RightsMissingFor(false), !HasAdministratorRights());
  EXPECT_EQ(RightsMissingText(), "To run this software you must have Administrator rights");
}

TEST(AdministratorRightsTest, PkexecStartsTheProgramWithItsArguments) {
  test::TempDir dir;
  WriteStandIn(dir.path(), "pkexec", 0);
  ScopedEnv path("PATH", dir.path().c_str());
  ScopedEnv elevated("PKEXEC_UID", nullptr);
  EXPECT_EQ(RunElevated("/usr/bin/diskformatter", {"--verbose", "a b"}), 0);
  EXPECT_EQ(ReadArgs(dir.File("pkexec.args")), "/usr/bin/diskformatter\n--verbose\na b\n");
}

TEST(AdministratorRightsTest, NoElevatedCopyWhenRefusedMissingOrAlreadyElevated) {
  test::TempDir dir;
  ScopedEnv elevated("PKEXEC_UID", nullptr);
  {
    ScopedEnv path("PATH", dir.path().c_str());
    EXPECT_EQ(RunElevated("/usr/bin/diskformatter", {}), -1);  // no pkexec
  }
  WriteStandIn(dir.path(), "pkexec", 126);  // the password dialog was dismissed
  ScopedEnv path("PATH", dir.path().c_str());
  EXPECT_EQ(RunElevated("/usr/bin/diskformatter", {}), -1);
  std::remove(dir.File("pkexec.args").c_str());
  WriteStandIn(dir.path(), "pkexec", 0);
  ScopedEnv again("PKEXEC_UID", "1000");  // this is the elevated copy
  EXPECT_EQ(RunElevated("/usr/bin/diskformatter", {}), -1);
  struct stat st;
  EXPECT_NE(stat(dir.File("pkexec.args").c_str(), &st), 0);
}

}  // namespace
}  // namespace zt
