// Holes of image files: what SEEK_DATA reports as a hole, that zeroing a
// range of an image punches it out, and that a block device reports no
// holes and is zeroed on the device itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/drive_file.h"
#include "disk/platform/fd_transfer.h"
#include "tests/disk/test_images.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

uint64_t AllocatedBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

TEST(ImageHoles, HoleBytesFollowTheDataOfTheFile) {
  test::TempDir dir;
  const std::string path = dir.File("holes.img");
  constexpr uint64_t kMiB = 1 << 20;
  ASSERT_TRUE(test::MakeSparseFile(path, 8 * kMiB));
  // Data in [2 MiB, 3 MiB); holes elsewhere.
  test::WriteBytes(path, 2 * kMiB, std::vector<uint8_t>(kMiB, 0x5A));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct Case {
    uint64_t offset, count, want;
  } cases[] = {
      {0, 8 * kMiB, 2 * kMiB},         // up to the data
      {0, 4096, 4096},                 // bounded by the count
      {kMiB, kMiB, kMiB},              // ends where the data begins
      {2 * kMiB, kMiB, 0},             // data
      {3 * kMiB - 512, 4096, 0},       // last data sector
      {3 * kMiB, 8 * kMiB, 5 * kMiB},  // trailing hole, bounded by the file
      {8 * kMiB, 4096, 0},             // past the end nothing is a hole
      {7 * kMiB, 4 * kMiB, kMiB},      // runs over the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoleBytesAt(fd, c.offset, c.count, 8 * kMiB), c.want) << c.offset << "+" << c.count;
  }
  ::close(fd);

  DriveFile drive;
  ASSERT_EQ(drive.OpenPath(path), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(0, 100000, 512), 4096u);
  EXPECT_EQ(drive.HoleSectorsAt(4096, 10, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(16383, 10, 512), 1u);  // the last sector of the image
  EXPECT_EQ(drive.HoleSectorsAt(16384, 10, 512), 0u);
}

TEST(ImageHoles, ZeroingAnImagePunchesTheRange) {
  test::TempDir dir;
  const std::string path = dir.File("zero.img");
  ASSERT_TRUE(test::MakeSparseFile(path, 16 << 20));
  test::WriteBytes(path, 0, std::vector<uint8_t>(16 << 20, 0xA5));
  const uint64_t before = AllocatedBytes(path);
  ASSERT_GE(before, 16u << 20);
  DriveFile drive;
  ASSERT_EQ(drive.OpenPath(path), 0u);
  // Sectors 2048..30719 (14 MiB) become zeros that occupy nothing.
  ASSERT_EQ(drive.ZeroSectors(2048, 28672, 512), 0u);
  EXPECT_LE(AllocatedBytes(path), before - (14u << 20));
  EXPECT_EQ(drive.HoleSectorsAt(2048, 28672, 512), 28672u);
  const std::vector<uint8_t> inside = test::ReadBytes(path, 2048 * 512, 4096);
  EXPECT_EQ(inside, std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(test::ReadBytes(path, 2048 * 512 - 1, 1)[0], 0xA5);
  EXPECT_EQ(test::ReadBytes(path, 30720 * 512, 1)[0], 0xA5);
}

TEST(ImageHoles, BlockDevicesReportNoHoles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (!test::HaveTool("losetup")) GTEST_SKIP() << "losetup is not installed";
  test::TempDir dir;
  const std::string path = dir.File("loop.img");
  ASSERT_TRUE(test::MakeSparseFile(path, 16 << 20));  // all hole
  std::string node;
  if (test::Shell("losetup --show -f " + test::Quote(path), &node) != 0)
    GTEST_SKIP() << "no loop device: " << node;
  while (!node.empty() && (node.back() == '\n' || node.back() == ' ')) node.pop_back();
  struct Detach {
    std::string node;
    ~Detach() { test::Shell("losetup -d " + test::Quote(node)); }
  } detach{node};
  DriveFile drive;
  ASSERT_EQ(drive.OpenPath(node, /*readOnly=*/true), 0u);
  ASSERT_TRUE(drive.IsBlockDevice());
  EXPECT_EQ(drive.HoleSectorsAt(0, 32768, 512), 0u);
  EXPECT_EQ(HoleBytesAt(drive.Fd(), 0, 16 << 20, 16 << 20), 0u);
}

}  // namespace
}  // namespace zt
