// A write-protected disk: an image behind a read-only loop device (as root;
// the image's own permissions do not stop root). Neither a create nor a
// format may change a byte; both say so with their caption and exit 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

std::string Head(const std::string& path, size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string s(bytes, '\0');
  in.read(s.data(), static_cast<std::streamsize>(bytes));
  return s;
}

class WriteProtected : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a read-only loop device";
    if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    image_ = world_.Image("ro.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
    std::string out;
    if (test::RunTool({"losetup", "-r", "-f", "--show", image_}, "", &out) != 0) {
      GTEST_SKIP() << "losetup cannot attach a loop device";
    }
    loop_ = out.substr(0, out.find('\n'));
  }
  void TearDown() override {
    if (!loop_.empty()) test::RunTool({"losetup", "-d", loop_});
  }

  testing::CliWorld world_;
  std::string image_;
  std::string loop_;
};

TEST_F(WriteProtected, CreateAndFormatChangeNothing) {
  const std::string before = Head(image_, 64 << 20);
  auto r = world_.Run({loop_}, {"create", "0:1", "--size-mb", "20", "--type", "primary", "--fs",
                                "NTFS", "--letter", "none"});
  EXPECT_EQ(r.rc, 1);
  // The formatter's own message follows on a second line.
  EXPECT_EQ(r.err, "Create Partition: Failed to format volume\nFailed to format NTFS volume\n");
  r = world_.Run({loop_}, {"format", "0:0", "--fs", "NTFS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("Format Partition: "), std::string::npos) << r.err;
  EXPECT_EQ(Head(image_, 64 << 20), before);
}

}  // namespace
}  // namespace zt
