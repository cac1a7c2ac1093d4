// The paths of one medium, found in a fixture sysfs tree: loop devices bound
// to this test's image files at several offsets, one bound to another image
// and one whose backing file is gone. The fixture's device names
// (/dev/zt-fixture-*) do not exist, so nothing can reach a real device.
#include "disk/platform/medium_paths.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk/platform/sysfs_block.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

class MediumPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_image = m_dir.File("disk.img");
    m_other = m_dir.File("other.img");
    test::MakeSparseFile(m_image, 1 << 20);
    test::MakeSparseFile(m_other, 1 << 20);
    // Listed out of device order, as directory order may be.
    AddLoop("loop7", 7, m_image, 0);
    AddLoop("loop3", 3, m_image, 65536);
    AddLoop("loop5", 5, m_other, 0);
    AddLoop("loop9", 9, m_image + " (deleted)", 0);
    AddLoop("loop1", 1, "", 0);  // not bound
    SetSysfsRootForTest(m_dir.File("root"));
  }
  void TearDown() override { SetSysfsRootForTest(""); }

  void AddLoop(const std::string& name, unsigned minor, const std::string& backing,
               uint64_t offset) {
    const std::string root = m_dir.File("root");
    const std::string dir = root + "/sys/block/" + name;
    const std::string dev = "7:" + std::to_string(minor);
    WriteFile(dir + "/dev", dev + "\n");
    WriteFile(dir + "/uevent", "MAJOR=7\nMINOR=" + std::to_string(minor) + "\nDEVNAME=zt-fixture-" +
                                   name + "\nDEVTYPE=disk\n");
    WriteFile(dir + "/loop/backing_file", backing.empty() ? "" : backing + "\n");
    WriteFile(dir + "/loop/offset", std::to_string(offset) + "\n");
    std::filesystem::create_directories(root + "/sys/dev/block");
    std::filesystem::create_symlink("../../block/" + name, root + "/sys/dev/block/" + dev);
  }

  test::TempDir m_dir;
  std::string m_image;
  std::string m_other;
};

TEST_F(MediumPathsTest, AnImageIsItselfAndEveryLoopDeviceBoundToItInOneOrder) {
  const std::vector<MediumPath> paths = FindMediumPaths(m_image);
  ASSERT_EQ(paths.size(), 3u);
  // Block devices by number first, then the file.
  EXPECT_EQ(paths[0].node, "/dev/zt-fixture-loop3");
  EXPECT_TRUE(paths[0].isBlockDevice);
  EXPECT_EQ(paths[0].device, makedev(7, 3));
  EXPECT_EQ(paths[0].offsetBytes, 65536u);
  EXPECT_FALSE(paths[0].isDrive);
  EXPECT_EQ(paths[1].node, "/dev/zt-fixture-loop7");
  EXPECT_EQ(paths[1].device, makedev(7, 7));
  EXPECT_EQ(paths[1].offsetBytes, 0u);
  EXPECT_EQ(paths[2].node, m_image);
  EXPECT_FALSE(paths[2].isBlockDevice);
  EXPECT_TRUE(paths[2].isDrive);

  // Only the loop device that starts where the image does shows its table.
  const std::vector<MediumPath> same = SameTableBlockPaths(paths);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].node, "/dev/zt-fixture-loop7");
}

TEST_F(MediumPathsTest, AnotherNameOfTheSameFileFindsTheSameMedium) {
  const std::string link = m_dir.File("link.img");
  std::filesystem::create_symlink(m_image, link);
  const std::vector<MediumPath> paths = FindMediumPaths(link);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[2].node, link);  // the drive keeps the name it was given
  EXPECT_TRUE(paths[2].isDrive);
}

TEST_F(MediumPathsTest, ImagesNoLoopDeviceIsBoundToStandAlone) {
  const std::string lone = m_dir.File("lone.img");
  test::MakeSparseFile(lone, 1 << 20);
  // sysfs names a deleted backing file so; a file of that name is another file.
  const std::string namedLikeDeleted = m_image + " (deleted)";
  test::MakeSparseFile(namedLikeDeleted, 1 << 20);
  for (const std::string& path :
       {lone, namedLikeDeleted, m_dir.File("missing.img"), m_dir.path()}) {
    const std::vector<MediumPath> paths = FindMediumPaths(path);
    ASSERT_EQ(paths.size(), 1u) << path;
    EXPECT_EQ(paths[0].node, path);
    EXPECT_TRUE(paths[0].isDrive);
    EXPECT_TRUE(SameTableBlockPaths(paths).empty());
  }
  const std::vector<MediumPath> other = FindMediumPaths(m_other);
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0].device, makedev(7, 5));
}

}  // namespace
}  // namespace zt
