// End to end: the built diskformatter-cli creates and formats partitions on
// image files, and programs we did not write judge the result.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;
using testing::ListedItem;

// Each test lists the disk, acts through the command line, lists again and hands the result to
// Validate, which compares it with what outside tools find in the image.
class CreateFormatE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    // A skip in SetUp also keeps the test body from running, so the tests may take these tools for
    // granted.
    for (const char* tool : {"sfdisk", "fsck.fat", "ntfsfix", "ntfsinfo", "python3"}) {
      if (test::RunTool({"sh", "-c", std::string("command -v ") + tool}) != 0) {
        GTEST_SKIP() << tool << " is not installed";
      }
    }
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
  // the caller still gets whatever was parsed.
  std::vector<ListedItem> List(const std::vector<std::string>& drives) {
    auto r = m_world.Run(drives, {"list", "--json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    bool ok = false;
    auto items = testing::ParseListJson(r.out, &ok);
    EXPECT_TRUE(ok) << r.out;
    return items;
  }

  // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
  void Run(const std::vector<std::string>& drives, const std::vector<std::string>& args) {
    auto r = m_world.Run(drives, args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    ASSERT_EQ(r.rc, 0) << joined << "\n" << r.err;
  }

  // Gives the index that create takes after "1:", or -1 when the disk has no gap. Creating a
  // partition changes the listing, so list again before asking for the next gap.
  int FirstGap(const std::vector<ListedItem>& items, int disk = 1) {
    for (const ListedItem& i : items) {
      if (i.disk == disk && i.free) return i.index;
    }
    return -1;
  }

  // Every partition of the listing against sfdisk's dump, and every volume
  // through its checker.
  void Validate(const std::string& image, const std::vector<ListedItem>& items, int bps = 512) {
    const auto dump = test::SfdiskDump(image);
    int n = 0;
    for (const ListedItem& item : items) {
      if (item.free) continue;
      ++n;
      bool found = false;
      // Start, size and type must match in one and the same entry.
      for (const auto& p : dump) {
        if (p.start == item.start && p.size == item.sectors && p.type == item.typeByte)
          found = true;
      }
      // sfdisk reads an image file in 512-byte sectors, so past the MBR it
      // cannot follow a chain of 4096-byte sectors; there the primaries count.
      if (bps == 512 || item.primary) {
        EXPECT_TRUE(found) << "item " << item.index << " at " << item.start << " not in sfdisk -d";
      }
      // The checkers work on a file holding just the volume, so it is cut out of the image. The
      // name is reused for each item and the copy removed after its check. Other file systems than
      // these two are only compared with the table.
      const std::string copy = m_world.dir.File("volume.img");
      ASSERT_TRUE(test::ExtractVolume(image, item.start, item.sectors, bps, copy));
      std::string report;
      if (item.fileSystem == "FAT32") {
        EXPECT_EQ(test::CheckFat(copy, &report), 0) << report;
      } else if (item.fileSystem == "NTFS") {
        EXPECT_EQ(test::CheckNtfs(copy, &report), 0) << report;
      }
      unlink(copy.c_str());
    }
    // Containers aside, the dump holds exactly the listed partitions.
    int real = 0;
    // Types 05 and 0f are extended containers, which the listing does not show as items. With each
    // item found above, equal counts mean that the dump has no further partition.
    for (const auto& p : dump) real += (p.type == 0x05 || p.type == 0x0f) ? 0 : 1;
    if (bps == 512) {
      EXPECT_EQ(real, n);
    }
  }

  CliWorld m_world;
};

// The existing partition takes 81920 sectors, 40 MiB of 256, leaving about 215 for the 130, 40 and
// 35 MB created here one after the other.
TEST_F(CreateFormatE2E, PrimaryAndLogicalInGapsOfAnSfdiskTable) {
  const std::string img =
      m_world.Image("sf.img", 256, "label: dos\nstart=2048, size=81920, type=83\n");
  const std::vector<std::string> drives = {img};
  auto items = List(drives);
  int gap = FirstGap(items);
  ASSERT_GE(gap, 0);
  Run(drives, {"create", "1:" + std::to_string(gap), "--size-mb", "130", "--type", "primary",
               "--fs", "FAT32", "--label", "BIGFAT", "--letter", "none"});
  items = List(drives);
  gap = FirstGap(items);
  ASSERT_GE(gap, 0);
  Run(drives, {"create", "1:" + std::to_string(gap), "--size-mb", "40", "--type", "logical", "--fs",
               "NTFS", "--label", "LOGNTFS", "--letter", "none"});
  items = List(drives);
  gap = FirstGap(items);
  ASSERT_GE(gap, 0);
  // FAT32 needs at least 65525 clusters. 35 MB is roughly 70000 sectors of 512 bytes, so it gets
  // there only with one sector per cluster.
  Run(drives, {"create", "1:" + std::to_string(gap), "--size-mb", "35", "--type", "logical", "--fs",
               "FAT32", "--cluster", "512Bytes", "--label", "LOGFAT", "--letter", "none"});
  items = List(drives);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const ListedItem& i : items) {
    if (!i.free) seen.push_back({i.label, i.fileSystem});
  }
  // The sfdisk partition (Linux type, nothing on it) keeps its place.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, std::string>>{
                {"", "Other"}, {"BIGFAT", "FAT32"}, {"LOGNTFS", "NTFS"}, {"LOGFAT", "FAT32"}}));
  Validate(img, items);
  EXPECT_EQ(items[1].partitionNumber, 2);
  EXPECT_FALSE(items[2].primary);
  // Logical partitions are numbered from 5, however few primaries there are.
  EXPECT_EQ(items[2].partitionNumber, 5);
  // Far below the partition's own start sector, so this is not counted from the start of the disk.
  EXPECT_EQ(items[2].hidden, 63u);
}

TEST_F(CreateFormatE2E, OwnTablesThenFormatExistingPartitions) {
  auto demo = m_world.Run({}, {"demo", m_world.dir.File("demo")});
  ASSERT_EQ(demo.rc, 0) << demo.err;
  const std::string img = m_world.dir.File("demo/disk1.img");
  const std::vector<std::string> drives = {img};
  auto items = List(drives);
  // Checks the tables the demo command wrote before anything is changed on them.
  Validate(img, items);
  int gap = FirstGap(items);
  ASSERT_GE(gap, 0);
  Run(drives, {"create", "1:" + std::to_string(gap), "--size-mb", "64", "--type", "primary", "--fs",
               "FAT32", "--label", "DEMOFAT", "--letter", "none"});
  items = List(drives);
  // Every existing partition reformatted to the other file system.
  for (const ListedItem& i : items) {
    if (i.free) continue;
    // NTFS becomes FAT32 and everything else NTFS, so each volume really changes. The indexes from
    // the listing above stay valid throughout the loop, because formatting moves no partition.
    const std::string fs = i.fileSystem == "NTFS" ? "FAT32" : "NTFS";
    Run(drives, {"format", "1:" + std::to_string(i.index), "--fs", fs, "--label",
                 "RE" + std::to_string(i.index)});
  }
  auto after = List(drives);
  // Equal sizes let the loop compare the two listings item by item.
  ASSERT_EQ(after.size(), items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k].free) continue;
    EXPECT_EQ(after[k].label, "RE" + std::to_string(items[k].index));
    EXPECT_EQ(after[k].fileSystem, items[k].fileSystem == "NTFS" ? "FAT32" : "NTFS");
    // Formatting never touches the table.
    EXPECT_EQ(after[k].typeByte, items[k].typeByte);
    // Together with the type byte this shows the entry stayed put, even where the type no longer
    // fits the new file system.
    EXPECT_EQ(after[k].start, items[k].start);
  }
  Validate(img, after);
}

TEST_F(CreateFormatE2E, DiskWith4096ByteSectors) {
  const std::string img = m_world.Image("big.img", 512);
  const std::vector<std::string> drives = {img + ",sector=4096"};
  // No table was put on this image, so its one gap is item 0.
  Run(drives, {"create", "1:0", "--size-mb", "100", "--type", "primary", "--fs", "NTFS", "--label",
               "N4K", "--letter", "none"});
  auto items = List(drives);
  // 300 MB is over 70000 sectors of 4096 bytes, enough for FAT32's 65525 clusters at one sector
  // each.
  Run(drives, {"create", "1:" + std::to_string(FirstGap(items)), "--size-mb", "300", "--type",
               "logical", "--fs", "FAT32", "--label", "F4K", "--letter", "none"});
  items = List(drives);
  // The two partitions and the gap left behind them.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].label, "N4K");
  EXPECT_EQ(items[1].label, "F4K");
  EXPECT_EQ(items[1].fileSystem, "FAT32");
  // With 4096 the logical partition need not appear in sfdisk's dump and the totals are not
  // compared, but both volumes still go through their checkers.
  Validate(img, items, 4096);
}

}  // namespace
}  // namespace zt
