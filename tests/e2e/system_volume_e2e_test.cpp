// The partition that holds the running system is never formatted: with a
// mount table that names a loop device's partition as /, that partition is
// listed as the system's and a format of it is refused before anything is
// written. As root, on a loop device of a scratch image; the mount table is
// a file of the test's own, so nothing is mounted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "cli/command_table.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/platform/mount_table.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

class SystemVolumeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
    if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    for (const char* tool : {"losetup", "sfdisk"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    m_image = m_world.Image("system.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
    std::string out;
    if (test::RunTool({"losetup", "-f", "--show", m_image}, "", &out) != 0)
      GTEST_SKIP() << "losetup cannot attach a loop device";
    m_loop = out.substr(0, out.find('\n'));
    m_fd = open(m_loop.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_fd, 0);
    // A detached loop device keeps the partitions it was given: they go
    // first, then the kernel is told this image's one partition.
    ASSERT_EQ(SyncKernelPartitions(m_fd, {}, nullptr), 0u);
    ASSERT_EQ(SyncKernelPartitions(m_fd, {{1, 2048ull * 512, 40960ull * 512}}, nullptr), 0u);
    struct stat st {};
    ASSERT_EQ(stat((m_loop + "p1").c_str(), &st), 0);
    const std::string table = m_world.dir.File("mountinfo");
    std::ofstream(table) << "22 1 0:21 / /proc rw - proc proc rw\n"
                         << "30 1 " << major(st.st_rdev) << ":" << minor(st.st_rdev)
                         << " / / rw - ntfs3 " << m_loop << "p1 rw\n";
    SetMountInfoPathForTest(table);
  }

  void TearDown() override {
    SetMountInfoPathForTest("");
    DiskManager::SetSource(DiskSource::Named({}));
    if (m_fd >= 0) {
      SyncKernelPartitions(m_fd, {}, nullptr);
      close(m_fd);
    }
    if (!m_loop.empty()) test::RunTool({"losetup", "-d", m_loop});
  }

  CliWorld m_world;
  std::string m_image, m_loop;
  int m_fd = -1;
};

TEST_F(SystemVolumeE2E, TheSystemsPartitionIsListedAndNeverFormatted) {
  DriveSpec drive;
  std::string error;
  ASSERT_TRUE(DiskSource::ParseDrive(m_loop, &drive, &error)) << error;
  DiskManager::SetSource(DiskSource::Named({drive}));
  DiskManager::Instance().Refresh();
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(0);
  ASSERT_NE(disk, nullptr);
  IPartitionManagerItemInterface* item = disk->GetPartitionManager()->GetItem(0);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->IsFree(), 0);
  EXPECT_EQ(item->IsSystem(), 1);
  EXPECT_EQ(item->GetDriveLetter(), 'C');

  const std::string before = test::ImageHead(m_image, 64 << 20);
  ::testing::internal::CaptureStderr();
  const int rc = RunFormatCommand({"1:0", "--fs", "NTFS"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, kExitUsage);
  EXPECT_NE(err.find("item 1:0 holds the running system"), std::string::npos) << err;
  EXPECT_TRUE(test::ImageHead(m_image, 64 << 20) == before) << "the image changed";
}

}  // namespace
}  // namespace zt
