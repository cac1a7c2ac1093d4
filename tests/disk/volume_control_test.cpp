// Locking, dismounting and releasing volumes of image files (no root
// needed): a free lock, a lock granted once its holder lets go, a lock never
// granted within the five tries' time, and the invalid handle.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "disk/volume_control.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class VolumeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_image = m_dir.MakeImage("vol.img", 16 << 20);
    m_drives = test::UseDrives({m_image});
    m_path = m_image + "@1048576";
  }
  void TearDown() override { test::UseDrives({}); }

  test::TempDir m_dir;
  std::string m_image;
  std::vector<DriveSpec> m_drives;
  std::string m_path;
};

TEST_F(VolumeControlTest, LockDismountReleaseOfAnUnmountedImagePartition) {
  VolumeHandle h = OpenAndLockVolume(m_path.c_str(), m_drives);
  ASSERT_TRUE(h.IsValid());
  // The drive is held: no other open file gets its lock.
  const int other = ::open(m_image.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  EXPECT_EQ(h.drivePath, m_image);
  EXPECT_EQ(h.offset, 1048576u);
  EXPECT_EQ(DismountVolume(h), 0u);
  EXPECT_EQ(ReleaseVolume(h), 0u);
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(DismountVolume(h), static_cast<uint32_t>(EBADF));
}

// The holder lets go after 150 ms, within the 500 ms the lock is waited
// for: the lock is granted then, not before.
TEST_F(VolumeControlTest, LockGrantedOnceTheHolderLetsGo) {
  const int other = ::open(m_image.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  std::thread release([other] {
    std::this_thread::sleep_for(milliseconds(150));
    ::close(other);
  });
  const auto t0 = Clock::now();
  VolumeHandle h = OpenAndLockVolume(m_path.c_str(), m_drives);
  const auto spent = Clock::now() - t0;
  release.join();
  ASSERT_TRUE(h.IsValid());
  EXPECT_GE(spent, milliseconds(140));
  ReleaseVolume(h);
}

TEST_F(VolumeControlTest, LockNeverGrantedCostsFiveTries) {
  const int other = ::open(m_image.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  const auto t0 = Clock::now();
  VolumeHandle h = OpenAndLockVolume(m_path.c_str(), m_drives);
  EXPECT_GE(Clock::now() - t0, milliseconds(480));
  EXPECT_FALSE(h.IsValid());
  ::close(other);
  // The failed attempt left nothing locked behind.
  VolumeHandle again = OpenAndLockVolume(m_path.c_str(), m_drives);
  EXPECT_TRUE(again.IsValid());
}

TEST_F(VolumeControlTest, UnknownVolumesGiveTheInvalidHandle) {
  for (const char* p : {"", "nonsense", "/no/such.img@0", "disk9@0", "/dev/zt-no-such-node"}) {
    VolumeHandle h = OpenAndLockVolume(p, m_drives);
    EXPECT_FALSE(h.IsValid()) << p;
  }
  VolumeHandle none = OpenAndLockVolume(nullptr, m_drives);
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(ReleaseVolume(none), 0u);
}

}  // namespace
}  // namespace zt
