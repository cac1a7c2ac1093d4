// As root: a partition of an image mounted through a loop device at a
// folder of its own (not a letter slot) shows the mount's space figures,
// and after the unmount the same figures read from the volume itself.
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "disk/disk_source.h"
#include "disk/mount_point_list.h"
#include "disk/volume_probe.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/disk/test_images.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

using test::Quote;
using test::Shell;

// Both constants repeat figures written out as text in SetUp(): start=2048 and size=100000 in the
// sfdisk script, and seek=2048 for dd. Change them together, or Listed() finds no partition at
// kStart.
constexpr uint64_t kStart = 2048;
constexpr uint64_t kSectors = 100000;

class MountedSpace : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT returns from here, yet googletest still runs TearDown(), so m_loop
  // and m_mounted must already hold their idle values.
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    for (const char* tool : {"losetup", "sfdisk", "mkntfs", "ntfs-3g"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    m_image = m_dir.File("disk.img");
    ASSERT_TRUE(test::MakeSparseFile(m_image, 64 << 20));
    ASSERT_EQ(Shell("printf 'label: dos\\nstart=2048, size=100000, type=7\\n' | sfdisk -q " +
                    Quote(m_image)),
              0);
    // The volume is made in a file of exactly the partition's size, 100000 * 512 = 51200000 bytes,
    // so mkntfs sizes it to the partition. dd then copies it to sector 2048; without notrunc it
    // would cut the image off behind the copied data.
    const std::string part = m_dir.File("part.img");
    ASSERT_TRUE(test::MakeSparseFile(part, kSectors * 512));
    ASSERT_EQ(
        Shell("mkntfs -Q -F -q -s 512 " + Quote(part) + " >/dev/null 2>&1 && dd if=" + Quote(part) +
              " of=" + Quote(m_image) + " bs=512 seek=2048 conv=notrunc,sparse status=none"),
        0);
    m_mountPoint = m_dir.File("somewhere");
    ASSERT_EQ(Shell("mkdir -p " + Quote(m_mountPoint)), 0);
  }
  // The mount goes first because it keeps the loop device in use. DiskManager is a singleton that
  // outlives the fixture, so it is refreshed with an empty drive list before the next test.
  void TearDown() override {
    if (m_mounted) umount2(m_mountPoint.c_str(), 0);
    if (!m_loop.empty()) Shell("losetup -d " + Quote(m_loop));
    test::UseDrives({});
    DiskManager::Instance().Refresh();
  }

  // Finds the partition by its start sector after a new Refresh(). The test calls this again after
  // the unmount instead of keeping the earlier pointer across a refresh. Null means that the disk,
  // its partition manager or the partition was not found.
  IPartitionManagerItemInterface* Listed() {
    test::UseDrives({m_image});
    DiskManager::Instance().Refresh();
    IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(0);
    if (disk == nullptr || disk->GetPartitionManager() == nullptr) return nullptr;
    IPartitionMangerInterface* m = disk->GetPartitionManager();
    for (uint32_t i = 0; i < m->GetItemCount(); ++i) {
      if (m->GetItem(i)->GetStartSector() == kStart) return m->GetItem(i);
    }
    return nullptr;
  }

  test::TempDir m_dir;
  std::string m_image;
  std::string m_mountPoint;
  std::string m_loop;
  bool m_mounted = false;
};

TEST_F(MountedSpace, MountedElsewhereThenUnmounted) {
  std::string out;
  // The loop device covers the partition alone: offset 2048 * 512 = 1048576, limit 51200000 bytes.
  // --show prints the device that -f picked, and the line end is trimmed before the name is used.
  ASSERT_EQ(Shell("losetup --show -f -o " + std::to_string(kStart * 512) + " --sizelimit " +
                      std::to_string(kSectors * 512) + " " + Quote(m_image),
                  &out),
            0)
      << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // Stored before the mount is tried, so TearDown() detaches the device even if ntfs-3g fails.
  m_loop = out;
  ASSERT_EQ(Shell("ntfs-3g " + Quote(m_loop) + " " + Quote(m_mountPoint), &out), 0) << out;
  m_mounted = true;
  // Gives the volume a known minimum of used space for the GetUsedBytes() check below.
  ASSERT_EQ(Shell("head -c 3000000 /dev/urandom > " + Quote(m_mountPoint + "/file.bin")), 0);

  IPartitionManagerItemInterface* item = Listed();
  ASSERT_NE(item, nullptr);
  struct statvfs sv {};
  ASSERT_EQ(statvfs(m_mountPoint.c_str(), &sv), 0);
  // statvfs counts blocks in units of f_frsize, so both figures are scaled by it.
  const uint64_t total = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
  const uint64_t free = static_cast<uint64_t>(sv.f_bfree) * sv.f_frsize;
  EXPECT_EQ(item->GetTotalBytes(), total);
  EXPECT_EQ(item->GetFreeBytes(), free);
  EXPECT_GT(item->GetUsedBytes(), 3000000u);

  // Each resource is marked as released right after its release, so TearDown() does not unmount or
  // detach a second time.
  ASSERT_EQ(umount2(m_mountPoint.c_str(), 0), 0);
  m_mounted = false;
  Shell("losetup -d " + Quote(m_loop));
  m_loop.clear();
  item = Listed();
  ASSERT_NE(item, nullptr);
  // '*' is what an item without a drive letter reports. The totals are compared with the statvfs
  // figures saved while the volume was still mounted.
  EXPECT_EQ(item->GetDriveLetter(), '*');
  EXPECT_EQ(item->GetTotalBytes(), total);
  EXPECT_EQ(item->GetFreeBytes(), free);
}

}  // namespace
}  // namespace zt
