// A removable medium that carries one file system on the whole medium (no
// partition table) is listed as that one volume: it may be formatted, in
// place, and it is never given a partition table.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

std::string BlkidValue(const std::string& image, const char* tag) {
  std::string out;
  test::RunTool({test::FindTool("blkid"), "-p", "-o", "value", "-s", tag, image}, "", &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(RemovableVolume, IsFormattedInPlaceAndGetsNoTable) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  for (const char* tool : {"mkfs.fat", "fsck.fat", "blkid"}) {
    if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  CliWorld world;
  const std::string img = world.Image("stick.img", 64);
  ASSERT_EQ(test::RunTool({test::FindTool("mkfs.fat"), "-F", "32", "-s", "1", img}), 0);
  const std::string drive = img + ",removable";

  auto list = world.Run({drive}, {"list", "--json"});
  ASSERT_EQ(list.rc, 0) << list.err;
  bool ok = false;
  const auto items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out;
  ASSERT_EQ(items.size(), 1u) << list.out;
  EXPECT_FALSE(items[0].free);
  EXPECT_EQ(items[0].start, 0u);

  auto create = world.Run({drive}, {"create", "1:0", "--size-mb", "8", "--type", "primary", "--fs",
                                    "FAT32", "--letter", "none"});
  EXPECT_NE(create.rc, 0);
  auto format = world.Run({drive}, {"format", "1:0", "--fs", "FAT32", "--label", "STICK"});
  ASSERT_EQ(format.rc, 0) << format.err;
  EXPECT_EQ(BlkidValue(img, "TYPE"), "vfat");
  EXPECT_EQ(BlkidValue(img, "LABEL"), "STICK");
  EXPECT_EQ(BlkidValue(img, "PTTYPE"), "");
  std::string report;
  EXPECT_TRUE(test::FsckFatClean(img, &report)) << report;
}

}  // namespace
}  // namespace zt
