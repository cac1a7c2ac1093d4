// What the program starts: xdg-open for the web pages and pkexec for the
// administrator rights, each with an argument vector. Stand-ins for both
// programs, put first in PATH, record the arguments they get.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(WebPageTest, XdgOpenGetsTheAddressAsOneArgument) {
  test::TempDir dir;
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
  ScopedEnv path("PATH", dir.path().c_str());
  EXPECT_FALSE(OpenWebPage("https://x.example/"));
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
