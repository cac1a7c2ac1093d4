// End to end as root: a mounted NTFS volume of a disk image (mounted through
// a loop device at its letter slot) is unmounted, formatted and mounted
// again; a busy one is refused with "Failed to dismount volume" and keeps
// its files. Only loop devices over this test's own image are ever touched,
// and every mount made under the test's slot directory is undone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

bool MountedAt(const std::string& target, std::string* source = nullptr) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, parent, majmin, root, mp, word;
    f >> id >> parent >> majmin >> root >> mp;
    if (mp != target) continue;
    while (f >> word && word != "-") {
    }
    std::string fstype, src;
    f >> fstype >> src;
    if (source) *source = src;
    return true;
  }
  return false;
}

class MountedVolumeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (test::RunTool({"sh", "-c", "command -v mount.ntfs-3g || command -v mount.ntfs"}) != 0) {
      GTEST_SKIP() << "no ntfs-3g mount helper";
    }
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    m_image = m_world.Image("m.img", 128, "label: dos\n");
    // Far from D, where volumes mounted elsewhere on the machine (other
    // tests running at the same time among them) take their letters.
    m_slot = m_world.dir.File("letters/X");
  }

  void TearDown() override {
    if (m_image.empty()) return;
    if (m_held >= 0) close(m_held);
    // Our own mount only, then any loop device still over our image.
    if (MountedAt(m_slot)) umount2(m_slot.c_str(), 0);
    for (int i = 0; i < 20 && MountedAt(m_slot); ++i) usleep(100000);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/sys/block", ec)) {
      std::ifstream in(e.path() / "loop" / "backing_file");
      std::string backing;
      std::getline(in, backing);
      if (backing.empty() || std::filesystem::weakly_canonical(backing, ec) !=
                                 std::filesystem::weakly_canonical(m_image, ec)) {
        continue;
      }
      int fd = open(("/dev/" + e.path().filename().string()).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ioctl(fd, LOOP_CLR_FD, 0);
        close(fd);
      }
    }
  }

  // The program's trace lines (on stderr, which every failure below
  // prints) say which step a failing run took.
  test::ScopedEnv m_verbose{"DISKFORMATTER_VERBOSE", "1"};
  CliWorld m_world;
  std::string m_image;
  std::string m_slot;
  int m_held = -1;
};

TEST_F(MountedVolumeE2E, MountedVolumeIsUnmountedFormattedAndMountedAgain) {
  auto r = m_world.Run({m_image}, {"create", "1:0", "--size-mb", "60", "--type", "primary", "--fs",
                                   "NTFS", "--label", "FIRST", "--letter", "X"});
  ASSERT_EQ(r.rc, 0) << r.err;
  std::string source;
  ASSERT_TRUE(MountedAt(m_slot, &source)) << "the new partition is not at its slot\n" << r.err;
  EXPECT_EQ(source.rfind("/dev/loop", 0), 0u) << source;
  std::ofstream(m_slot + "/old.txt") << "old data";

  auto list = m_world.Run({m_image}, {"list", "--json"});
  bool ok = false;
  auto items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].letter, "X");

  r = m_world.Run({m_image}, {"format", "1:0", "--fs", "NTFS", "--label", "SECOND"});
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_TRUE(MountedAt(m_slot)) << "not mounted again after the format\n" << r.err;
  EXPECT_FALSE(std::filesystem::exists(m_slot + "/old.txt"));
  list = m_world.Run({m_image}, {"list", "--json"});
  items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out << list.err;
  ASSERT_FALSE(items.empty()) << list.out;
  EXPECT_EQ(items[0].label, "SECOND") << list.out << list.err;
  EXPECT_EQ(items[0].letter, "X");

  // The volume as written, judged with the volume unmounted.
  umount2(m_slot.c_str(), 0);
  for (int i = 0; i < 20 && MountedAt(m_slot); ++i) usleep(100000);
  const std::string copy = m_world.dir.File("copy.img");
  ASSERT_TRUE(test::ExtractVolume(m_image, items[0].start, items[0].sectors, 512, copy));
  std::string report;
  EXPECT_EQ(test::CheckNtfs(copy, &report), 0) << report;
}

TEST_F(MountedVolumeE2E, BusyVolumeIsRefusedAndLosesNothing) {
  auto r = m_world.Run({m_image}, {"create", "1:0", "--size-mb", "60", "--type", "primary", "--fs",
                                   "NTFS", "--label", "KEEP", "--letter", "X"});
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_TRUE(MountedAt(m_slot)) << r.err;
  std::ofstream(m_slot + "/busy.txt") << "precious";
  m_held = open((m_slot + "/busy.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(m_held, 0) << std::strerror(errno);

  r = m_world.Run({m_image}, {"format", "1:0", "--fs", "NTFS", "--label", "WIPED"});
  EXPECT_EQ(r.rc, 1) << r.err;
  EXPECT_NE(r.err.find("Format Partition: Failed to dismount volume"), std::string::npos) << r.err;
  close(m_held);
  m_held = -1;
  EXPECT_TRUE(MountedAt(m_slot));
  std::ifstream in(m_slot + "/busy.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "precious");
  auto list = m_world.Run({m_image}, {"list", "--json"});
  bool ok = false;
  auto items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out << list.err;
  ASSERT_FALSE(items.empty()) << list.out;
  EXPECT_EQ(items[0].label, "KEEP") << list.out << list.err;
}

// The same on a block device: a loop device this test attaches is the disk,
// and the kernel learns the new partition from the table write.
TEST_F(MountedVolumeE2E, PartitionOfABlockDevice) {
  std::string out;
  ASSERT_EQ(test::RunTool({"losetup", "-f", "--show", m_image}, "", &out), 0);
  const std::string loop = out.substr(0, out.find('\n'));
  auto r = m_world.Run({loop}, {"create", "1:0", "--size-mb", "50", "--type", "primary", "--fs",
                                "NTFS", "--label", "BLOCK", "--letter", "X"});
  EXPECT_EQ(r.rc, 0) << r.err;
  std::string source;
  EXPECT_TRUE(MountedAt(m_slot, &source));
  EXPECT_EQ(source, loop + "p1");
  std::ofstream(m_slot + "/old.txt") << "old";
  r = m_world.Run({loop}, {"format", "1:0", "--fs", "NTFS", "--label", "BLOCK2"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(MountedAt(m_slot));
  EXPECT_FALSE(std::filesystem::exists(m_slot + "/old.txt"));
  umount2(m_slot.c_str(), 0);
  for (int i = 0; i < 20 && MountedAt(m_slot); ++i) usleep(100000);
  test::RunTool({"losetup", "-d", loop});
}

}  // namespace
}  // namespace zt
