// Drive arguments and where the disk source takes its drives from.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disk/disk_source.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

TEST(DiskSourceTest, ParsesSpecs) {
  struct Case {
    const char* driveSpec;
    bool ok;
    const char* path;
    int32_t sector;
    bool removable;
  };
  const Case cases[] = {
      {"/tmp/a.img", true, "/tmp/a.img", 512, false},
      {"/tmp/a.img,sector=4096", true, "/tmp/a.img", 4096, false},
      {"/tmp/a.img,removable", true, "/tmp/a.img", 512, true},
      {"/tmp/a.img,sector=4096,removable", true, "/tmp/a.img", 4096, true},
      {" /tmp/a.img , removable ", true, "/tmp/a.img", 512, true},
      {"/tmp/a.img,sector=512", true, "/tmp/a.img", 512, false},
      // A size said twice means what it says; two different sizes name no drive.
      {"/tmp/a.img,sector=4096,sector=4096", true, "/tmp/a.img", 4096, false},
      {"/tmp/a.img,sector=4096,sector=512", false, "", 0, false},
      {"/tmp/a.img,sector=512,removable,sector=4096", false, "", 0, false},
      {"/tmp/a.img,sector=2048", false, "", 0, false},
      {"/tmp/a.img,sector=", false, "", 0, false},
      {"/tmp/a.img,fast", false, "", 0, false},
      {",removable", false, "", 0, false},
      {"", false, "", 0, false},
  };
  for (const Case& c : cases) {
    DriveSpec d;
    std::string error;
    EXPECT_EQ(DiskSource::ParseDrive(c.driveSpec, &d, &error), c.ok) << c.driveSpec;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.driveSpec;
      continue;
    }
    EXPECT_EQ(d.path, c.path) << c.driveSpec;
    EXPECT_EQ(d.sectorSize, c.sector) << c.driveSpec;
    EXPECT_EQ(d.removable, c.removable) << c.driveSpec;
  }
}

TEST(DiskSourceTest, SettingListsDrivesAndExplicitDrivesWin) {
  DiskSource source;
  setenv("DISKFORMATTER_DISKS", "/tmp/x.img,removable; /tmp/y.img\n/tmp/z.img,sector=4096;;", 1);
  source.Reset();
  ASSERT_EQ(source.GetDriveCount(), 3);
  EXPECT_EQ(source.GetDrive(0)->path, "/tmp/x.img");
  EXPECT_TRUE(source.GetDrive(0)->removable);
  EXPECT_EQ(source.GetDrive(1)->path, "/tmp/y.img");
  EXPECT_EQ(source.GetDrive(2)->sectorSize, 4096);
  EXPECT_EQ(source.GetDrive(3), nullptr);
  EXPECT_EQ(source.GetDrive(-1), nullptr);

  DriveSpec only;
  only.path = "/tmp/only.img";
  source.SetDrives({only});
  EXPECT_EQ(source.GetDriveCount(), 1);
  EXPECT_EQ(source.GetDrive(0)->path, "/tmp/only.img");

  // A setting that names nothing usable is an empty source, never a
  // fallback to the machine's disks.
  setenv("DISKFORMATTER_DISKS", "/tmp/a.img,bogus", 1);
  source.Reset();
  EXPECT_EQ(source.GetDriveCount(), 0);
  unsetenv("DISKFORMATTER_DISKS");
  source.SetDrives({});
}

// One item of the setting that does not parse empties the whole source:
// the items after it would otherwise each take the number of the one
// before. The reason names the item, its control characters escaped.
TEST(DiskSourceTest, SettingWithABadItemNamesNoDrive) {
  DiskSource source;
  const struct {
    const char* setting;
    const char* named;  // what the reason must quote
  } cases[] = {
      {"/tmp/a.img;/tmp/b.img,sector=1000;/tmp/c.img", "\"/tmp/b.img,sector=1000\""},
      {"/tmp/a.img,bogus;/tmp/b.img", "\"/tmp/a.img,bogus\""},
      {"/tmp/a.img;,removable", "\",removable\""},
      {"/tmp/a.img;/tmp/b.img,flag\x1b[2J", "\"/tmp/b.img,flag\\x1B[2J\""},
  };
  for (const auto& c : cases) {
    setenv("DISKFORMATTER_DISKS", c.setting, 1);
    source.Reset();
    EXPECT_EQ(source.GetDriveCount(), 0) << c.setting;
    EXPECT_TRUE(source.NamesDrives()) << c.setting;
    const std::string error = source.SettingError();
    EXPECT_EQ(error.rfind("DISKFORMATTER_DISKS: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;

    std::vector<DriveSpec> drives = {DriveSpec{}};
    std::string direct;
    EXPECT_FALSE(DiskSource::ParseSetting(c.setting, &drives, &direct));
    EXPECT_TRUE(drives.empty());
  }
  setenv("DISKFORMATTER_DISKS", "/tmp/a.img; /tmp/b.img", 1);
  source.Reset();
  EXPECT_EQ(source.GetDriveCount(), 2);
  EXPECT_EQ(source.SettingError(), "");
  unsetenv("DISKFORMATTER_DISKS");
  source.SetDrives({});
  EXPECT_EQ(source.SettingError(), "");
}

// A relative path names the file of the working directory at parse time,
// and keeps naming it after the directory changes; the setting's paths too.
TEST(DiskSourceTest, RelativePathsBecomeAbsoluteWhenParsed) {
  test::TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  { std::ofstream(dir.File("sub/disk.img")) << "x"; }
  char* before = getcwd(nullptr, 0);
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char* real = realpath("sub/disk.img", nullptr);
  ASSERT_NE(real, nullptr);
  const std::string expected = real;
  free(real);
  char* here = getcwd(nullptr, 0);
  const std::string cwd = here;
  free(here);

  const std::pair<const char*, std::string> cases[] = {
      {"sub/disk.img", expected},
      {"./sub/disk.img,removable", expected},
      {"sub/../sub/disk.img", expected},
      {"missing.img", cwd + "/missing.img"},  // joined; opening it fails later
      {"/abs/x.img", "/abs/x.img"},           // absolute paths stay as given
  };
  for (const auto& [driveSpec, path] : cases) {
    DriveSpec d;
    std::string error;
    ASSERT_TRUE(DiskSource::ParseDrive(driveSpec, &d, &error)) << driveSpec << ": " << error;
    EXPECT_EQ(d.path, path) << driveSpec;
  }

  setenv("DISKFORMATTER_DISKS", "sub/disk.img", 1);
  DiskSource source;
  source.Reset();
  ASSERT_EQ(source.GetDriveCount(), 1);
  EXPECT_TRUE(source.NamesDrives());
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(source.GetDrive(0)->path, expected);
  unsetenv("DISKFORMATTER_DISKS");
  source.Reset();
  EXPECT_FALSE(source.NamesDrives());
  source.SetDrives({});
  EXPECT_TRUE(source.NamesDrives());
  ASSERT_EQ(chdir(before), 0);
  free(before);
}

// The machine's list is only read from /sys/block here; nothing is opened.
TEST(DiskSourceTest, MachineDrivesLeaveOutRamDisksAndUnboundLoops) {
  DiskSource source;
  unsetenv("DISKFORMATTER_DISKS");
  source.Reset();
  std::vector<std::string> paths;
  for (const DriveSpec& d : source.Drives()) paths.push_back(d.path);
  source.SetDrives({});
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  for (const std::string& p : paths) {
    EXPECT_EQ(p.rfind("/dev/", 0), 0u) << p;
    EXPECT_NE(p.rfind("/dev/ram", 0), 0u) << p;
    EXPECT_NE(p.rfind("/dev/zram", 0), 0u) << p;
    if (p.rfind("/dev/loop", 0) == 0) {
      std::ifstream backing("/sys/block/" + p.substr(5) + "/loop/backing_file");
      EXPECT_TRUE(backing.good()) << p << " is not bound to a file";
    }
  }
}

}  // namespace
}  // namespace zt
