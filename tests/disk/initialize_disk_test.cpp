// Initialising a blank drive writes only sector 0, and only while it is
// still blank and writable.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "disk/disk_signature.h"
#include "disk/disk_source.h"
#include "partition/disk_manager.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

class InitializeDiskTest : public ::testing::Test {
 protected:
  // The drive source is static state of DiskManager, so an empty list is put back before m_dir is
  // destroyed and no later test inherits it.
  void TearDown() override { DiskManager::SetSource(DiskSource::Named({})); }
  test::TempDir m_dir;
};

TEST_F(InitializeDiskTest, BlankImageGetsAnEmptyMbrAndNothingElse) {
  const std::string image = m_dir.MakeImage("blank.img", 1 << 20);
  // Fills bytes 0 to 439 and stops right before the disk signature at 440, so the drive still
  // counts as blank although sector 0 isn't all zeros.
  test::WriteBytes(image, 0, std::vector<uint8_t>(440, 0xE9));  // boot code is kept
  // Marks the start of sector 1, so a write running past sector 0 would show.
  test::WriteBytes(image, 512, {0x11, 0x22});
  ASSERT_TRUE(InitializeDisk(test::UseDrives({image})[0], 0x12345678));
  const std::vector<uint8_t> s = test::ReadBytes(image, 0, 514);
  EXPECT_EQ(s[0], 0xE9);
  EXPECT_EQ(s[439], 0xE9);
  // Little-endian on disk: bytes 440 to 443 hold 78 56 34 12.
  EXPECT_EQ(LoadLE32(s.data() + 440), 0x12345678u);
  EXPECT_EQ(s[510], 0x55);
  EXPECT_EQ(s[511], 0xAA);
  EXPECT_EQ(s[512], 0x11);
  EXPECT_EQ(s[513], 0x22);
}

TEST_F(InitializeDiskTest, RefusesWhatIsNoLongerBlankOrCannotBeWritten) {
  struct Case {
    const char* name;
    uint64_t offset;  // a byte made non-zero, or 0 for none
    mode_t mode;
  };
  // One byte is enough to refuse: 441 lies inside the four-byte signature, 450 is the type byte of
  // the first slot.
  const Case cases[] = {
      {"a signature appeared", 441, 0644},
      {"a slot was written", 446 + 4, 0644},
      {"write-protected image", 0, 0444},
  };
  for (const Case& c : cases) {
    const std::string image = m_dir.MakeImage(std::string(c.name) + ".img", 1 << 20);
    if (c.offset != 0) test::WriteBytes(image, c.offset, {0x07});
    // The mode changes only after the byte is written, as 0444 could block that write too.
    ASSERT_EQ(chmod(image.c_str(), c.mode), 0);
    const std::string before = test::Checksum(image);
    EXPECT_FALSE(InitializeDisk(test::UseDrives({image})[0], 0x12345678)) << c.name;
    EXPECT_EQ(test::Checksum(image), before) << c.name;
  }
  EXPECT_FALSE(InitializeDisk(test::UseDrives({m_dir.File("missing.img")})[0], 0x12345678));
  EXPECT_FALSE(InitializeDisk(DriveSpec(), 0x12345678));
}

}  // namespace
}  // namespace zt
