// A logical partition created in front of a mounted one renumbers it,
// and the kernel cannot let go of a mounted partition: the create is
// refused before anything is written, naming the partition. A partition
// that a program merely holds open is written past, but the command says
// the kernel is behind and fails. With nothing holding it a create goes
// through and the kernel's partitions are those of the new table. As root,
// on a loop device of a scratch image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "disk/platform/kernel_partition_sync.h"
#include "disk/platform/sysfs_block.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_loop.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

class RenumberBusyE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SkipUnlessLoopDevices({"losetup", "sfdisk", "mkfs.ext4"});
    if (IsSkipped()) return;
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    // A primary and two logicals with space between them: a new logical
    // there comes between them in the chain and makes the second one 7.
    m_image = m_world.Image("busy.img", 128,
                            "label: dos\nstart=2048, size=20480, type=7\n"
                            "start=30720, size=200000, type=5\n"
                            "start=32768, size=20480, type=83\n"
                            "start=180224, size=40960, type=83\n");
    // The kernel is told this image's table.
    m_device = std::make_unique<test::TestLoop>(
        m_image, std::vector<KernelPartitionSpec>{{1, 2048ull * 512, 20480ull * 512},
                                                  {5, 32768ull * 512, 20480ull * 512},
                                                  {6, 180224ull * 512, 40960ull * 512}});
    if (m_device->node().empty()) GTEST_SKIP() << "losetup cannot attach a loop device";
    ASSERT_TRUE(m_device->ok()) << "the kernel was not told the partitions of " << m_device->node();
    m_loop = m_device->node();
    m_fd = m_device->fd();
    m_logical = m_loop + "p6";
    ASSERT_EQ(test::RunTool({"mkfs.ext4", "-q", "-F", m_logical}), 0);
    m_mountPoint = m_world.dir.File("mnt");
    mkdir(m_mountPoint.c_str(), 0700);
    if (mount(m_logical.c_str(), m_mountPoint.c_str(), "ext4", 0, nullptr) != 0)
      GTEST_SKIP() << "cannot mount ext4 here";
    m_mounted = true;
  }
  void TearDown() override {
    if (m_mounted) umount2(m_mountPoint.c_str(), MNT_DETACH);
    m_device.reset();
  }

  // Index of the gap between the two logicals.
  int GapInFront() {
    auto r = m_world.Run({m_loop}, {"list", "--json"});
    bool ok = false;
    for (const auto& item : testing::ParseListJson(r.out, &ok)) {
      if (item.free && item.start > 32768 && item.start < 180224) return item.index;
    }
    return -1;
  }

  CliWorld m_world;
  std::string m_image, m_loop, m_logical, m_mountPoint;
  std::unique_ptr<test::TestLoop> m_device;
  int m_fd = -1;  // the device's, open while it is attached
  bool m_mounted = false;
};

TEST_F(RenumberBusyE2E, MountedPartitionThatWouldBeRenumberedRefusesTheCreate) {
  std::string tableBefore;
  ASSERT_EQ(test::RunTool({"sfdisk", "-d", m_image}, "", &tableBefore), 0);
  const int gap = GapInFront();
  ASSERT_GE(gap, 0);
  const std::vector<std::string> create = {"create",    "1:" + std::to_string(gap),
                                           "--size-mb", "20",
                                           "--type",    "logical",
                                           "--fs",      "NTFS",
                                           "--letter",  "none"};
  auto r = m_world.Run({m_loop}, create);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Create Partition: disk 1 (" + m_loop + "): the new table would renumber or " +
                       "remove " + m_logical + " (mounted at " + m_mountPoint +
                       "), which the kernel cannot let go while it is in use; unmount it first; "
                       "nothing was written\n");
  std::string tableAfter;
  ASSERT_EQ(test::RunTool({"sfdisk", "-d", m_image}, "", &tableAfter), 0);
  EXPECT_EQ(tableAfter, tableBefore);

  ASSERT_EQ(umount2(m_mountPoint.c_str(), 0), 0);
  m_mounted = false;
  // A program that merely has the partition open claims nothing the check
  // can see, but the kernel still cannot remove it: the table is written
  // and the command says that the kernel is behind, and fails.
  {
    const int holder = open(m_logical.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    r = m_world.Run({m_loop}, create);
    close(holder);
  }
  EXPECT_EQ(r.rc, 1);
  // The table's text first, the cause on the line below.
  EXPECT_EQ(
      r.err.rfind("Create Partition: Invalide params\nThe partition table was written, but the "
                  "kernel could not be told: /dev/",
                  0),
      0u)
      << r.err;
  EXPECT_EQ(test::SfdiskDump(m_image).size(), 5u) << "the table holds the new logical";

  // With nothing holding it, the next create brings the kernel in step.
  const int nextGap = GapInFront();
  ASSERT_GE(nextGap, 0);
  std::vector<std::string> second = create;
  second[1] = "1:" + std::to_string(nextGap);
  r = m_world.Run({m_loop}, second);
  EXPECT_EQ(r.rc, 0) << r.err;
  // The old second logical is number 8 now, in the table and in the kernel.
  const std::vector<test::ToolPartition> dump = test::SfdiskDump(m_image);
  struct stat st {};
  ASSERT_EQ(fstat(m_fd, &st), 0);
  const std::vector<KernelPartition> kernel = ListKernelPartitions(st.st_rdev);
  int real = 0;
  for (const test::ToolPartition& p : dump) {
    if (p.type == 0x05 || p.type == 0x0F || p.type == 0x85) continue;
    ++real;
    bool found = false;
    for (const KernelPartition& k : kernel) {
      found = found || (k.number == p.number && k.startBytes == p.start * 512 &&
                        k.lengthBytes == p.size * 512);
    }
    EXPECT_TRUE(found) << "partition " << p.number << " at " << p.start;
  }
  EXPECT_EQ(real, 5);
  EXPECT_EQ(kernel.size(), 5u);
}

}  // namespace
}  // namespace zt
