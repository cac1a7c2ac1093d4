// The one open of a drive node: only image files and block devices, read-only
// where the image cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "disk/platform/drive_node.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

// Runs OpenDriveNode over good and bad paths, then zeroes part of an image through a descriptor it
// returned. The open answers with 0 or an errno value and fills the node, whose descriptor the
// caller must close. Later steps use the node only after a result of 0.
TEST(DriveNodeTest, OpensOnlyDrivesAndSaysWhenReadOnly) {
  test::TempDir dir;
  const std::string writable = dir.MakeImage("rw.img", 1 << 20);
  const std::string locked = dir.MakeImage("ro.img", 1 << 20);
  // Mode 0444 gives a successful open that reports readOnly, not an error, although the case does
  // not ask for read-only.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  // Opening a FIFO can block until its other end is opened, so it must be refused by its file
  // type.
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    bool askReadOnly;
    uint32_t rc;
    bool readOnly;
  };
  const Case cases[] = {
      {"writable image", writable, false, 0, false},
      {"read-only asked", writable, true, 0, true},
      {"nobody may write the image", locked, false, 0, true},
      {"a FIFO is never opened", fifo, false, ENOTBLK, false},
      {"a directory", dir.path(), false, ENOTBLK, false},
      {"missing", dir.File("missing.img"), false, ENOENT, false},
  };
  for (const Case& c : cases) {
    DriveNode node;
    EXPECT_EQ(OpenDriveNode(c.path, c.askReadOnly, NodeAccess::kExclusive, &node), c.rc) << c.name;
    if (c.rc != 0) {
      EXPECT_EQ(node.fd, -1) << c.name;
      continue;
    }
    EXPECT_EQ(node.readOnly, c.readOnly) << c.name;
    EXPECT_FALSE(node.isBlockDevice) << c.name;
    EXPECT_EQ(node.sizeBytes, 1u << 20) << c.name;
    close(node.fd);
  }
}

TEST(DriveNodeTest, ZeroFileRangeKeepsTheSize) {
  test::TempDir dir;
  const std::string image = dir.MakeImage("z.img", 1 << 20);
  // The pattern covers bytes 4096 to 12287 but only the first half is zeroed; the second half
  // shows that the length is respected.
  test::WriteBytes(image, 4096, std::vector<uint8_t>(8192, 0x5A));
  DriveNode node;
  ASSERT_EQ(OpenDriveNode(image, false, NodeAccess::kShared, &node), 0u);
  ASSERT_EQ(ZeroFileRange(node.fd, 4096, 4096), 0u);
  close(node.fd);
  EXPECT_EQ(test::ReadBytes(image, 4096, 4096), std::vector<uint8_t>(4096, 0));
  EXPECT_EQ(test::ReadBytes(image, 8192, 4096), std::vector<uint8_t>(4096, 0x5A));
  struct stat st {};
  ASSERT_EQ(stat(image.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1 << 20);
}

}  // namespace
}  // namespace zt
