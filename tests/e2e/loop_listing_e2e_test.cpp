// A disk image and a loop device over that same image are the same disk:
// `list --json` of the loop device shows exactly the items of the image,
// file systems and labels included. Only a loop device this test attaches
// over its own image is used, and it is always detached.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;
using testing::ListedItem;

std::string Row(const ListedItem& i) {
  return std::to_string(i.index) + " free=" + std::to_string(i.free) +
         " start=" + std::to_string(i.start) + " sectors=" + std::to_string(i.sectors) +
         " hidden=" + std::to_string(i.hidden) + " primary=" + std::to_string(i.primary) +
         " letter=" + i.letter + " fs=" + i.fileSystem +
         " number=" + std::to_string(i.partitionNumber) + " type=" + std::to_string(i.typeByte) +
         " label=" + i.label;
}

std::vector<std::string> Rows(const std::string& json) {
  bool ok = false;
  std::vector<std::string> rows;
  for (const ListedItem& i : testing::ParseListJson(json, &ok)) rows.push_back(Row(i));
  EXPECT_TRUE(ok) << json;
  return rows;
}

class LoopAttachment {
 public:
  explicit LoopAttachment(const std::string& image) {
    std::string out;
    if (test::RunTool({"losetup", "-f", "--show", image}, "", &out) == 0) {
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      m_node = out;
    }
  }
  ~LoopAttachment() {
    if (!m_node.empty()) test::RunTool({"losetup", "-d", m_node});
  }
  const std::string& node() const { return m_node; }

 private:
  std::string m_node;
};

TEST(LoopListingE2E, LoopDeviceListsLikeItsImage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string image =
      world.Image("same.img", 256,
                  "label: dos\nstart=2048, size=65536, type=7\nstart=67584, size=120000, type=f\n");
  // A logical FAT32 volume and a primary NTFS volume, made by the program,
  // so the listing carries file systems and labels.
  testing::CliResult r = world.Run({image}, {"list", "--json"});
  ASSERT_EQ(r.rc, 0) << r.err;
  bool ok = false;
  int gap = -1;
  for (const ListedItem& i : testing::ParseListJson(r.out, &ok)) {
    if (i.free && gap < 0) gap = i.index;
  }
  ASSERT_GE(gap, 0) << r.out;
  r = world.Run({image}, {"create", "1:" + std::to_string(gap), "--size-mb", "40", "--type",
                          "logical", "--fs", "FAT32", "--label", "LOOPFAT", "--letter", "none",
                          "--cluster", "512Bytes"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = world.Run({image}, {"format", "1:0", "--fs", "NTFS", "--label", "LOOPNTFS"});
  ASSERT_EQ(r.rc, 0) << r.err;

  const testing::CliResult fromImage = world.Run({image}, {"list", "--json"});
  ASSERT_EQ(fromImage.rc, 0) << fromImage.err;
  LoopAttachment loop(image);
  if (loop.node().empty()) GTEST_SKIP() << "no free loop device";
  const testing::CliResult fromLoop = world.Run({loop.node()}, {"list", "--json"});
  ASSERT_EQ(fromLoop.rc, 0) << fromLoop.err;

  const std::vector<std::string> imageRows = Rows(fromImage.out);
  EXPECT_EQ(Rows(fromLoop.out), imageRows);
  ASSERT_GE(imageRows.size(), 3u);
  EXPECT_NE(fromImage.out.find("\"LOOPNTFS\""), std::string::npos) << fromImage.out;
  EXPECT_NE(fromImage.out.find("\"LOOPFAT\""), std::string::npos) << fromImage.out;
}

}  // namespace
}  // namespace zt
