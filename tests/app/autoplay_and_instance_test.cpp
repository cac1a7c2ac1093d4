#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/disk_autoplay.h"
#include "app/program_startup.h"
#include "app/single_instance.h"
#include "disk/private_profile.h"
#include "tests/support/private_runtime.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

std::string AutoplayValue() {
  return GetPrivateProfileString(SettingsFilePath(), "AutoplayHandlers", "DisableAutoplay", "");
}

TEST(DiskAutoPlay, OffWhileAliveThenOnWhateverItWas) {
  test::TempDir dir;
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  std::filesystem::create_directories(dir.File("diskformatter"));
  ASSERT_EQ(
      WritePrivateProfileString(SettingsFilePath(), "AutoplayHandlers", "DisableAutoplay", "1"), 0);
  {
    DiskAutoPlay autoPlay;
    EXPECT_TRUE(autoPlay.Disable(false));
    EXPECT_EQ(AutoplayValue(), "1");
  }
  EXPECT_EQ(AutoplayValue(), "0");  // the opposite of the last write, not the old value
  {
    DiskAutoPlay autoPlay;
    EXPECT_TRUE(autoPlay.Enable(false));
    EXPECT_EQ(AutoplayValue(), "0");
  }
  EXPECT_EQ(AutoplayValue(), "1");
  {
    DiskAutoPlay autoPlay;
    EXPECT_TRUE(autoPlay.Disable(true));  // kept
  }
  EXPECT_EQ(AutoplayValue(), "1");
}

TEST(DiskAutoPlay, UnopenableSettingsWriteNothing) {
  test::TempDir dir;
  // A file where the settings directory would be.
  std::ofstream(dir.File("blocker")) << "x";
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.File("blocker").c_str());
  {
    DiskAutoPlay autoPlay;
    EXPECT_FALSE(autoPlay.Disable(false));
    EXPECT_FALSE(autoPlay.Enable(false));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("blocker/diskformatter")));
}

class RecordingHost : public IProgramHost {
 public:
  void ShowAlreadyRunning(const char* text) override { shown = text; }
  bool CreateMainWindow() override {
    created = true;
    return true;
  }
  void RunMessageLoop() override { ran = true; }
  std::string shown;
  bool created = false;
  bool ran = false;
};

// One test for the whole lock life: the lock is the process's once taken.
TEST(SingleInstance, SecondCopyIsRefusedAndFirstKeepsTheLock) {
  test::TempDir dir;
  test::PrivateRuntime runtime(dir.path());
  EXPECT_EQ(InstanceLockPath(), dir.File("ZelvaranTessaly_Free_0326.lock"));

  // Another copy holds the lock (a separate open file description).
  int other = open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(IsAlreadyRunning());

  RecordingHost refused;
  EXPECT_EQ(RunProgram(refused), 0);
  EXPECT_EQ(refused.shown, "Zelvaran Tessaly is running!");
  EXPECT_FALSE(refused.created);
  // The refused copy switched AutoPlay back on on its way out.
  EXPECT_EQ(AutoplayValue(), "0");

  close(other);
  EXPECT_FALSE(IsAlreadyRunning());  // now ours
  EXPECT_FALSE(IsAlreadyRunning());  // and stays ours

  int again = open(InstanceLockPath().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(again, 0);
  EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
  close(again);

  RecordingHost first;
  EXPECT_EQ(RunProgram(first), 0);
  EXPECT_TRUE(first.created);
  EXPECT_TRUE(first.ran);
  EXPECT_EQ(AutoplayValue(), "0");
}

}  // namespace
}  // namespace zt
