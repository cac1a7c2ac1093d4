// A write-protected disk: an image behind a read-only loop device, a loop
// device with its read-only flag set, an image without write permission
// (as root, whom the permissions alone would not stop). Neither a create
// nor a format may change a byte; both say so with their caption and exit 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

class WriteProtected : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a read-only loop device";
    if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    m_image = m_world.Image("ro.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
    std::string out;
    if (test::RunTool({"losetup", "-r", "-f", "--show", m_image}, "", &out) != 0) {
      GTEST_SKIP() << "losetup cannot attach a loop device";
    }
    m_loop = out.substr(0, out.find('\n'));
  }
  void TearDown() override {
    if (!m_loop.empty()) test::RunTool({"losetup", "-d", m_loop});
  }

  testing::CliWorld m_world;
  std::string m_image;
  std::string m_loop;
};

// Each way a drive refuses writes: both commands say so before anything is
// tried, and the image is unchanged.
TEST_F(WriteProtected, CreateAndFormatChangeNothing) {
  // An image nobody may write is refused even to root, who could open it.
  const std::string noWrite =
      m_world.Image("nowrite.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  ASSERT_EQ(chmod(noWrite.c_str(), 0444), 0);
  // A loop device whose read-only flag is set after it was attached.
  std::string out;
  ASSERT_EQ(test::RunTool({"losetup", "-f", "--show", m_image}, "", &out), 0);
  const std::string flagged = out.substr(0, out.find('\n'));
  // The flag outlives the binding, so the next user of this loop device
  // gets it cleared again, also when an assertion below fails.
  struct ClearFlag {
    std::string node;
    ~ClearFlag() {
      test::RunTool({"blockdev", "--setrw", node});
      test::RunTool({"losetup", "-d", node});
    }
  } clear{flagged};
  ASSERT_EQ(test::RunTool({"blockdev", "--setro", flagged}), 0);
  const std::string before = test::ImageHead(m_image, 64 << 20);
  const std::string beforeNoWrite = test::ImageHead(noWrite, 64 << 20);
  for (const std::string& drive : {m_loop, flagged, noWrite}) {
    SCOPED_TRACE(drive);
    auto r = m_world.Run({drive}, {"create", "1:1", "--size-mb", "20", "--type", "primary", "--fs",
                                   "NTFS", "--letter", "none"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Create Partition: The current disk is write-protected\n");
    r = m_world.Run({drive}, {"format", "1:0", "--fs", "NTFS"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Format Partition: The current disk is write-protected\n");
  }
  EXPECT_TRUE(test::ImageHead(m_image, 64 << 20) == before);
  EXPECT_TRUE(test::ImageHead(noWrite, 64 << 20) == beforeNoWrite);
}

}  // namespace
}  // namespace zt
