#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/disk_autoplay.h"
#include "app/program_startup.h"
#include "app/single_instance.h"
#include "base/xdg_paths.h"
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

// What a copy of the program running as uid would pick, in a child that
// runs as uid (when that is not this process's own): the lock path, or the
// failures of checks made there, separated by newlines.
std::string LockPathAs(uid_t uid) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
    const std::string path = InstanceLockPath();
    if (write(fds[1], path.data(), path.size()) < 0) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

// The lock lives only where no other local user can take it first: a
// runtime folder anyone may write is passed over, and the program's own
// folder is used only when it is a real folder of this user with mode
// 0700. Run as root, the ordinary user's side runs as nobody.
TEST(SingleInstance, LockOnlyInAFolderNoOtherUserCanWrite) {
  test::TempDir dir;
  const bool root = geteuid() == 0;
  const uid_t user = root ? 65534 : geteuid();
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  const std::string shared = dir.File("shared");  // like /tmp or /run/lock
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string lockName = std::string("/") + kInstanceMutexName + ".lock";

  {
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", shared.c_str());
    test::ScopedEnv tmp("TMPDIR", shared.c_str());
    const std::string path = InstanceLockPath();
    EXPECT_NE(path.rfind(shared + lockName, 0), 0u) << path;
    if (root) {
      EXPECT_EQ(path, std::string(kRootRuntimeDir) + lockName);
      EXPECT_TRUE(IsPrivateFolder(kRootRuntimeDir, 0, true));
    }
  }

  // The ordinary user without a runtime folder of their own.
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  test::ScopedEnv tmp("TMPDIR", shared.c_str());
  const std::string own = shared + "/zelvaran-tessaly-" + std::to_string(user);
  EXPECT_EQ(LockPathAs(user), own + lockName);
  EXPECT_TRUE(IsPrivateFolder(own, user, true));

  // Whatever another user planted under that name is never used.
  const std::string elsewhere = dir.File("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(chown(elsewhere.c_str(), user, user), 0);
  struct Planted {
    const char* what;
    bool (*plant)(const std::string& own, const std::string& elsewhere, uid_t user);
    bool needsRoot;
  };
  const Planted planted[] = {
      {"a symbolic link",
       [](const std::string& o, const std::string& e, uid_t) {
         return symlink(e.c_str(), o.c_str()) == 0;
       },
       false},
      {"a folder anyone may write",
       [](const std::string& o, const std::string&, uid_t) {
         return mkdir(o.c_str(), 0700) == 0 && chmod(o.c_str(), 0777) == 0;
       },
       false},
      {"a folder of another user",
       [](const std::string& o, const std::string&, uid_t) {
         return mkdir(o.c_str(), 0700) == 0 && chown(o.c_str(), 0, 0) == 0;
       },
       true},
  };
  for (const Planted& p : planted) {
    if (p.needsRoot && !root) continue;
    std::filesystem::remove_all(own);
    ASSERT_TRUE(p.plant(own, elsewhere, user)) << p.what;
    // Made by the user themselves, the owner check alone would pass.
    if (root && !p.needsRoot) {
      ASSERT_EQ(lchown(own.c_str(), user, user), 0) << p.what;
    }
    EXPECT_EQ(LockPathAs(user), "") << p.what;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << p.what;
  }
  std::filesystem::remove_all(own);
}

}  // namespace
}  // namespace zt
