// An image file and the loop devices bound to it are one medium, whichever
// path a command is given. As root, on loop devices this test attaches to
// its own images (their stale partitions dropped first):
// - creates started at once through the image and through two loop devices
//   over it, each path first in turn, leave exactly the partitions whose
//   command said 0, and the loop devices' kernel partitions are those of
//   the table;
// - a lock held on one path keeps a command given the other path away, and
//   the message names the path that is held;
// - a partition mounted, busy or held exclusively through a loop device
//   refuses a create that would renumber it and a format of it given the
//   image or another loop device, naming that partition, exactly as when
//   its own loop device is given;
// - a loop device set up over part of the image (inside a partition, or
//   over unallocated space) that is mounted or held refuses a format or a
//   create that would write to the bytes it shows, naming it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <tuple>

#include "disk/platform/kernel_partition_sync.h"
#include "disk/platform/sysfs_block.h"
#include "tests/cli/cli_runner.h"
#include "tests/e2e/racing_creates.h"
#include "tests/support/sparse_file.h"
#include "tests/support/test_loop.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

using test::TestLoop;

void SkipUnlessLoopDevicesWork() {
  test::SkipUnlessLoopDevices({"losetup", "sfdisk", "mkfs.ext4"});
  if (::testing::Test::IsSkipped()) return;
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
}

constexpr int kCommands = 4;
constexpr int kRounds = 9;

// Commands take the three paths of one image in turn (a loop device, the
// image, a second loop device), and each round starts with the next path,
// so every path is first and every path follows every other.
TEST(MediumPathsE2E, CreatesThroughTheImageAndItsLoopDeviceKeepEveryCreateThatSaidZero) {
  SkipUnlessLoopDevicesWork();
  if (IsSkipped()) return;
  CliWorld world;
  testing::RaceTally tally;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string img =
        world.Image("shared" + std::to_string(round) + ".img", 256, "label: dos\n");
    TestLoop loop(img);
    TestLoop second(img);
    ASSERT_TRUE(loop.ok() && second.ok()) << "cannot attach loop devices";
    const std::string paths[] = {loop.node(), img, second.node()};
    std::vector<std::string> drives(kCommands);
    for (int k = 0; k < kCommands; ++k) drives[k] = paths[(k + round) % 3];
    const std::vector<test::CommandResult> results = testing::RunCreatesAtOnce(world, drives);
    const std::set<uint64_t> saidZero = testing::CheckCreateResults(results, drives, &tally);
    std::set<std::tuple<int, uint64_t, uint64_t>> tableParts;
    EXPECT_EQ(testing::CreatedOffsets(img, &tableParts), saidZero);
    // Whichever path wrote last, both loop devices show the table.
    EXPECT_EQ(loop.KernelPartitions(), tableParts);
    EXPECT_EQ(second.KernelPartitions(), tableParts);
  }
  std::printf("said 0: %d, locked out: %d, refused on a changed table: %d\n", tally.succeeded,
              tally.lockedOut, tally.refusedChanged);
}

// A lock held on one path of the medium keeps a create and a format given
// the other away; nothing is written and the message names the path that
// is held.
TEST(MediumPathsE2E, LockHeldOnOnePathKeepsTheOtherAway) {
  SkipUnlessLoopDevicesWork();
  if (IsSkipped()) return;
  CliWorld world;
  const std::string img =
      world.Image("locked.img", 64, "label: dos\nstart=2048, size=20480, type=7\n");
  TestLoop loop(img);
  ASSERT_TRUE(loop.ok()) << "cannot attach a loop device";
  struct Case {
    std::string held;
    std::string given;
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"Create Partition",
       {"create", "1:1", "--size-mb", "20", "--type", "primary", "--fs", "NTFS", "--letter",
        "none"}},
      {"Format Partition", {"format", "1:0", "--fs", "NTFS"}}};
  const std::string before = test::ImageHead(img, 64 << 20);
  for (const Case& c : {Case{loop.node(), img}, Case{img, loop.node()}}) {
    for (const auto& [caption, args] : commands) {
      SCOPED_TRACE(args[0] + ": held " + c.held + ", given " + c.given);
      const int fd = open(c.held.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
      auto r = world.Run({c.given}, args);
      close(fd);
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.err, caption + ": Failed to lock volume: disk 1 (" + c.given +
                           ") is in use by another program through " + c.held +
                           "; nothing was written\n");
      EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before);
      EXPECT_EQ(test::SfdiskDump(img).size(), 1u);
    }
  }
}

// A partition node named as the drive (its sectors carry a table of their
// own) is part of its disk's medium: a lock held on the image or on the
// whole loop device keeps a create given the partition away.
TEST(MediumPathsE2E, PartitionNamedAsTheDriveIsLockedWithItsDisk) {
  SkipUnlessLoopDevicesWork();
  if (IsSkipped()) return;
  CliWorld world;
  const std::string img =
      world.Image("nested.img", 64, "label: dos\nstart=2048, size=40960, type=83\n");
  // An empty MBR with a disk signature at the partition's first sector.
  {
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2048 * 512 + 440);
    f.write("\x12\x34\x56\x78", 4);
    f.seekp(2048 * 512 + 510);
    f.write("\x55\xAA", 2);
  }
  TestLoop loop(img);
  ASSERT_TRUE(loop.ok()) << "cannot attach a loop device";
  ASSERT_EQ(SyncKernelPartitions(loop.fd(), {{1, 2048ull * 512, 40960ull * 512}}, nullptr), 0u);
  const std::string partition = loop.Partition(1);
  const std::string before = test::ImageHead(img, 64 << 20);
  for (const std::string& held : {img, loop.node()}) {
    SCOPED_TRACE("held " + held);
    const int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    auto r = world.Run({partition}, {"create", "1:0", "--size-mb", "10", "--type", "primary",
                                     "--fs", "NTFS", "--letter", "none"});
    close(fd);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Create Partition: Failed to lock volume: disk 1 (" + partition +
                         ") is in use by another program through " + held +
                         "; nothing was written\n");
    EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before);
  }
}

// How the test keeps a partition of a loop device in use.
enum class Use { kMountedBusy, kHeldExclusively };

const char* UseName(Use use) {
  return use == Use::kMountedBusy ? "MountedAndBusy" : "HeldExclusively";
}
void PrintTo(Use use, std::ostream* os) { *os << UseName(use); }

// A primary and two logicals with space between them, the second logical
// (partition 6) an ext4 volume in use through loop device A.
class BusyThroughLoop : public ::testing::TestWithParam<Use> {
 protected:
  void SetUp() override {
    SkipUnlessLoopDevicesWork();
    if (IsSkipped()) return;
    m_image = m_world.Image("busy.img", 128,
                            "label: dos\nstart=2048, size=20480, type=7\n"
                            "start=30720, size=200000, type=5\n"
                            "start=32768, size=20480, type=83\n"
                            "start=180224, size=40960, type=83\n");
    m_loop = std::make_unique<TestLoop>(m_image);
    if (!m_loop->ok()) GTEST_SKIP() << "losetup cannot attach a loop device";
    ASSERT_EQ(SyncKernelPartitions(m_loop->fd(),
                                   {{1, 2048ull * 512, 20480ull * 512},
                                    {5, 32768ull * 512, 20480ull * 512},
                                    {6, 180224ull * 512, 40960ull * 512}},
                                   nullptr),
              0u);
    m_logical = m_loop->Partition(6);
    ASSERT_EQ(test::RunTool({"mkfs.ext4", "-q", "-F", m_logical}), 0);
    m_mountPoint = m_world.dir.File("mnt");
    mkdir(m_mountPoint.c_str(), 0700);
    if (GetParam() == Use::kMountedBusy) {
      if (mount(m_logical.c_str(), m_mountPoint.c_str(), "ext4", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount ext4 here";
      m_mounted = true;
      std::ofstream(m_mountPoint + "/keep.txt") << "precious";
      m_holder = open((m_mountPoint + "/keep.txt").c_str(), O_RDONLY | O_CLOEXEC);
      m_inUse = m_logical + " (mounted at " + m_mountPoint + ")";
    } else {
      m_holder = open(m_logical.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
      m_inUse = m_logical + " (in use)";
    }
    ASSERT_GE(m_holder, 0) << std::strerror(errno);
    ASSERT_TRUE(test::SfdiskDump(m_image, &m_tableBefore));
  }

  void TearDown() override {
    if (m_holder >= 0) close(m_holder);
    if (m_mounted) umount2(m_mountPoint.c_str(), MNT_DETACH);
    m_loop.reset();
  }

  // The listed index of the item that starts at sector start, through drive.
  int IndexAt(const std::string& drive, uint64_t start) {
    auto r = m_world.Run({drive}, {"list", "--json"});
    bool ok = false;
    for (const auto& item : testing::ParseListJson(r.out, &ok)) {
      if (item.start == start) return item.index;
    }
    return -1;
  }

  // The index of the gap between the two logicals, through drive.
  int GapBetweenLogicals(const std::string& drive) {
    auto r = m_world.Run({drive}, {"list", "--json"});
    bool ok = false;
    for (const auto& item : testing::ParseListJson(r.out, &ok)) {
      if (item.free && item.start > 32768 && item.start < 180224) return item.index;
    }
    return -1;
  }

  void ExpectNothingLost() {
    std::vector<test::ToolPartition> after;
    ASSERT_TRUE(test::SfdiskDump(m_image, &after));
    ASSERT_EQ(after.size(), m_tableBefore.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].start, m_tableBefore[i].start);
      EXPECT_EQ(after[i].size, m_tableBefore[i].size);
      EXPECT_EQ(after[i].type, m_tableBefore[i].type);
    }
    std::string type;
    EXPECT_EQ(test::RunTool({"blkid", "-p", "-o", "value", "-s", "TYPE", m_logical}, "", &type), 0);
    EXPECT_EQ(type, "ext4\n");
  }

  CliWorld m_world;
  std::string m_image, m_logical, m_mountPoint, m_inUse;
  std::unique_ptr<TestLoop> m_loop;
  std::vector<test::ToolPartition> m_tableBefore;
  int m_holder = -1;
  bool m_mounted = false;
};

// A new logical between the two would make partition 6 number 7: refused
// given the image, as given the loop device that shows it.
TEST_P(BusyThroughLoop, CreateThatWouldRenumberItIsRefusedNamingIt) {
  for (const std::string& drive : {m_image, m_loop->node()}) {
    SCOPED_TRACE("given " + drive);
    const int gap = GapBetweenLogicals(drive);
    ASSERT_GE(gap, 0);
    auto r = m_world.Run({drive}, {"create", "1:" + std::to_string(gap), "--size-mb", "20",
                                   "--type", "logical", "--fs", "NTFS", "--letter", "none"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Create Partition: disk 1 (" + drive + "): the new table would renumber or " +
                         "remove " + m_inUse +
                         ", which the kernel cannot let go while it is in use; unmount it first; "
                         "nothing was written\n");
    ExpectNothingLost();
  }
}

// A format of partition 6 is refused naming the partition in use, whether
// the image, another loop device over it or its own loop device is given.
TEST_P(BusyThroughLoop, FormatOfItIsRefusedNamingIt) {
  TestLoop other(m_image);
  ASSERT_TRUE(other.ok());
  for (const std::string& drive : {m_image, other.node(), m_loop->node()}) {
    SCOPED_TRACE("given " + drive);
    const int index = IndexAt(drive, 180224);
    ASSERT_GE(index, 0);
    auto r = m_world.Run({drive}, {"format", "1:" + std::to_string(index), "--fs", "NTFS"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Format Partition: Failed to dismount volume\ndisk 1 (" + drive +
                         "): " + m_inUse + " cannot be taken out of use; nothing was written\n");
    ExpectNothingLost();
    if (m_mounted) {
      std::ifstream in(m_mountPoint + "/keep.txt");
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "precious");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Uses, BusyThroughLoop,
                         ::testing::Values(Use::kMountedBusy, Use::kHeldExclusively),
                         [](const ::testing::TestParamInfo<Use>& info) {
                           return std::string(UseName(info.param));
                         });

// One primary (sectors 2048-43007) and unallocated space after it. Loop
// devices set up over 8 MiB inside the primary and over 8 MiB of the
// unallocated space each hold an ext4 volume, in use as the parameter says.
class BusyOverPartOfTheImage : public ::testing::TestWithParam<Use> {
 protected:
  static constexpr uint64_t kInsidePrimary = (2048ull + 8192) * 512;
  static constexpr uint64_t kInsideGap = 100ull * 1024 * 1024;
  static constexpr uint64_t kPieceBytes = 8ull * 1024 * 1024;
  static constexpr size_t kImageBytes = 192ull * 1024 * 1024;

  void SetUp() override {
    SkipUnlessLoopDevicesWork();
    if (IsSkipped()) return;
    m_image = m_world.Image("part.img", 192, "label: dos\nstart=2048, size=40960, type=7\n");
    m_inPrimary = std::make_unique<TestLoop>(m_image, kInsidePrimary, kPieceBytes);
    m_inGap = std::make_unique<TestLoop>(m_image, kInsideGap, kPieceBytes);
    if (!m_inPrimary->ok() || !m_inGap->ok()) GTEST_SKIP() << "losetup cannot attach";
    for (TestLoop* loop : {m_inPrimary.get(), m_inGap.get()}) {
      ASSERT_EQ(test::RunTool({"mkfs.ext4", "-q", "-F", loop->node()}), 0);
      const std::string point = m_world.dir.File("mnt" + std::to_string(m_points.size()));
      mkdir(point.c_str(), 0700);
      m_points.push_back(point);
      if (GetParam() == Use::kMountedBusy) {
        if (mount(loop->node().c_str(), point.c_str(), "ext4", 0, nullptr) != 0)
          GTEST_SKIP() << "cannot mount ext4 here";
        m_mounted.push_back(point);
        std::ofstream(point + "/keep.txt") << "precious";
        m_holders.push_back(open((point + "/keep.txt").c_str(), O_RDONLY | O_CLOEXEC));
        m_inUse.push_back(loop->node() + " (mounted at " + point + ")");
      } else {
        m_holders.push_back(open(loop->node().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC));
        m_inUse.push_back(loop->node() + " (in use)");
      }
      ASSERT_GE(m_holders.back(), 0) << std::strerror(errno);
    }
    ASSERT_TRUE(test::SfdiskDump(m_image, &m_tableBefore));
    m_bytesBefore = BytesOutsideTheLoops();
  }

  void TearDown() override {
    for (int fd : m_holders) {
      if (fd >= 0) close(fd);
    }
    for (const std::string& point : m_mounted) umount2(point.c_str(), MNT_DETACH);
    m_inPrimary.reset();
    m_inGap.reset();
  }

  // The image's bytes but those the two loop devices show, which their own
  // file systems may write while they are mounted.
  std::string BytesOutsideTheLoops() {
    std::string bytes = test::ImageHead(m_image, kImageBytes);
    for (uint64_t at : {kInsidePrimary, kInsideGap}) {
      if (bytes.size() >= at + kPieceBytes) bytes.replace(at, kPieceBytes, kPieceBytes, '\0');
    }
    return bytes;
  }

  void ExpectImageUnchanged() {
    EXPECT_TRUE(BytesOutsideTheLoops() == m_bytesBefore) << "the image was written";
    for (const std::string& point : m_mounted) {
      std::ifstream in(point + "/keep.txt");
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "precious") << point;
    }
    for (TestLoop* loop : {m_inPrimary.get(), m_inGap.get()}) {
      std::string type;
      EXPECT_EQ(
          test::RunTool({"blkid", "-p", "-o", "value", "-s", "TYPE", loop->node()}, "", &type), 0);
      EXPECT_EQ(type, "ext4\n") << loop->node();
    }
  }

  CliWorld m_world;
  std::string m_image;
  std::unique_ptr<TestLoop> m_inPrimary, m_inGap;
  std::vector<std::string> m_points, m_mounted, m_inUse;
  std::vector<int> m_holders;
  std::vector<test::ToolPartition> m_tableBefore;
  std::string m_bytesBefore;
};

// Given the image and given a loop device over the whole image, a format of
// the primary and a create in the gap are refused, each naming the loop
// device that shows the bytes it would write, and nothing is written.
TEST_P(BusyOverPartOfTheImage, WritesUnderItAreRefusedNamingIt) {
  TestLoop whole(m_image);
  ASSERT_TRUE(whole.ok());
  for (const std::string& drive : {m_image, whole.node()}) {
    SCOPED_TRACE("given " + drive);
    auto format = m_world.Run({drive}, {"format", "1:0", "--fs", "NTFS"});
    EXPECT_EQ(format.rc, 1);
    EXPECT_EQ(format.err, "Format Partition: Failed to dismount volume\ndisk 1 (" + drive + "): " +
                              m_inUse[0] + " cannot be taken out of use; nothing was written\n");
    auto create = m_world.Run({drive}, {"create", "1:1", "--size-mb", "120", "--type", "primary",
                                        "--fs", "NTFS", "--letter", "none"});
    EXPECT_EQ(create.rc, 1);
    EXPECT_EQ(create.err, "Create Partition: disk 1 (" + drive + "): " + m_inUse[1] +
                              " shows sectors the new partition would be written to; unmount "
                              "it first; nothing was written\n");
    ExpectImageUnchanged();
  }
}

INSTANTIATE_TEST_SUITE_P(Uses, BusyOverPartOfTheImage,
                         ::testing::Values(Use::kMountedBusy, Use::kHeldExclusively),
                         [](const ::testing::TestParamInfo<Use>& info) {
                           return std::string(UseName(info.param));
                         });

}  // namespace
}  // namespace zt
