// Loop devices of scratch images, as root: telling the kernel about
// partitions with BLKPG, recognising loop partitions as the image's volumes,
// letters from real and fixture mounts, and locking and dismounting them.
// Every loop device attached here is detached again, also when a test fails.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/error_table.h"
#include "disk/disk_geometry.h"
#include "disk/disk_storage.h"
#include "disk/drive_file.h"
#include "disk/drive_file_device.h"
#include "disk/mbr_table_reader.h"
#include "disk/mount_point_list.h"
#include "disk/platform/kernel_partition_sync.h"
#include "disk/platform/mount_table.h"
#include "disk/volume_control.h"
#include "disk/volume_probe.h"
#include "partition/disk_manager.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

using test::Shell;

bool IsBlock(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

dev_t DevOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_rdev : 0;
}

// Whether this sandbox lets us write to a block device at all: rewrites
// sector 0 with its own bytes.
bool CanWriteBlockDevice(const std::string& node, std::string* why) {
  int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  char sector[512];
  bool ok =
      pread(fd, sector, sizeof sector, 0) == 512 && pwrite(fd, sector, sizeof sector, 0) == 512;
  if (!ok) *why = std::strerror(errno);
  ::close(fd);
  return ok;
}

// One loop device over an image, with partition scanning allowed so that
// BLKPG may add partitions; detached in the destructor.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    std::string out;
    if (Shell("losetup -P --show -f '" + image + "'", &out) == 0) {
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      m_node = out;
    }
  }
  ~LoopDevice() {
    if (!m_node.empty()) Shell("losetup -d '" + m_node + "'");
  }
  const std::string& node() const { return m_node; }

 private:
  std::string m_node;
};

class LoopDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
    if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    for (const char* tool : {"losetup", "sfdisk", "mkfs.ext4"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    m_image = m_dir.MakeImage("loop.img", 64 << 20);
    ASSERT_EQ(Shell("printf 'label: dos\\n2048,20480,83\\n22528,20480,83\\n' | sfdisk -q '" +
                    m_image + "'"),
              0);
    const std::string p = m_dir.path() + "/p1.img";
    ASSERT_EQ(
        Shell("truncate -s 10M '" + p + "' && mkfs.ext4 -q -F -L LOOPVOL '" + p + "' && dd if='" +
              p + "' of='" + m_image + "' bs=512 seek=2048 conv=notrunc,sparse status=none"),
        0);
    m_letterRoot = m_dir.path() + "/letters";
    ASSERT_EQ(Shell("mkdir -p '" + m_letterRoot + "/F' '" + m_letterRoot + "/G'"), 0);
    setenv("DISKFORMATTER_LETTER_ROOT", m_letterRoot.c_str(), 1);
  }
  void TearDown() override {
    for (const std::string& m : m_mounted) umount2(m.c_str(), MNT_DETACH);
    unsetenv("DISKFORMATTER_LETTER_ROOT");
    SetMountInfoPathForTest("");
    test::UseDrives({});
    ResetVolumeProbeCache();
    MountPointList::Instance().SetRecordsForTest({});
  }

  // Adds the image's partitions to the loop device as partx -a would.
  void AddPartitions(const std::string& node) {
    DriveFile drive;
    ASSERT_EQ(drive.OpenPath(node), 0u);
    DriveFileDevice device(drive);
    std::vector<PartitionLayoutRecord> layout;
    ASSERT_EQ(ReadMbrLayout(device, 512, (64 << 20) / 512, layout, nullptr), 0);
    ASSERT_EQ(layout.size(), 2u);
    std::vector<std::string> problems;
    ASSERT_EQ(SyncKernelPartitions(drive.Fd(), KernelSpecsFromLayout(layout, 512), &problems), 0u)
        << (problems.empty() ? "" : problems[0]);
  }

  test::TempDir m_dir;
  std::string m_image;
  std::string m_letterRoot;
  std::vector<std::string> m_mounted;
};

TEST_F(LoopDeviceTest, KernelPartitionSyncAddsChangesAndRemoves) {
  LoopDevice loop(m_image);
  ASSERT_FALSE(loop.node().empty());
  AddPartitions(loop.node());
  EXPECT_TRUE(IsBlock(loop.node() + "p1"));
  EXPECT_TRUE(IsBlock(loop.node() + "p2"));

  DriveFile drive;
  ASSERT_EQ(drive.OpenPath(loop.node()), 0u);
  // Partition 2 changes its size, partition 1 stays, partition 5 is new.
  std::vector<KernelPartitionSpec> wanted = {
      {1, 2048 * 512ull, 20480 * 512ull},
      {2, 22528 * 512ull, 10240 * 512ull},
      {5, 40960 * 512ull, 4096 * 512ull},
  };
  ASSERT_EQ(SyncKernelPartitions(drive.Fd(), wanted, nullptr), 0u);
  EXPECT_TRUE(IsBlock(loop.node() + "p5"));
  std::string size;
  std::ifstream("/sys/class/block/" + loop.node().substr(5) + "p2/size") >> size;
  EXPECT_EQ(size, "10240");
  ASSERT_EQ(SyncKernelPartitions(drive.Fd(), {wanted[0]}, nullptr), 0u);
  EXPECT_TRUE(IsBlock(loop.node() + "p1"));
  EXPECT_FALSE(IsBlock(loop.node() + "p2"));
  EXPECT_FALSE(IsBlock(loop.node() + "p5"));
}

TEST_F(LoopDeviceTest, LoopPartitionsAreTheImagesVolumes) {
  LoopDevice loop(m_image);
  ASSERT_FALSE(loop.node().empty());
  AddPartitions(loop.node());
  const std::vector<DriveSpec> drives = test::UseDrives({m_image});
  MountPointList& list = MountPointList::Instance();
  list.Refresh(drives);
  const MountedVolumeRecord* r = list.FindRecord(0, 2048 * 512);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->devicePath, loop.node() + "p1");
  EXPECT_EQ(r->driveLetter, '*');
  EXPECT_EQ(std::string(r->volumePath), m_image + "@1048576");
  EXPECT_TRUE(list.IsDiskInUse(0));  // the kernel knows its partitions

  // A mount at the slot G (from a fixture table) gives G; another mount of
  // partition 2 elsewhere takes the lowest free letter.
  const dev_t p1 = DevOf(loop.node() + "p1");
  const dev_t p2 = DevOf(loop.node() + "p2");
  const std::string fixture = m_dir.path() + "/mountinfo";
  std::ofstream(fixture) << "28 1 254:0 / / rw - ext4 /dev/xvda rw\n"
                         << "40 28 " << major(p2) << ":" << minor(p2)
                         << " / /mnt/else rw - ext4 /dev/x rw\n"
                         << "41 28 " << major(p1) << ":" << minor(p1) << " / " << m_letterRoot
                         << "/G rw - ext4 /dev/y rw\n";
  SetMountInfoPathForTest(fixture);
  list.Refresh(drives);
  EXPECT_EQ(list.FindDriveLetter(0, 2048 * 512), 'G');
  EXPECT_EQ(list.FindDriveLetter(0, 22528 * 512), 'D');
  EXPECT_EQ(list.FindRecord(0, 2048 * 512)->mountPoint, m_letterRoot + "/G");
}

TEST_F(LoopDeviceTest, LockDismountAndReleaseAnImagePartition) {
  LoopDevice loop(m_image);
  ASSERT_FALSE(loop.node().empty());
  AddPartitions(loop.node());
  const std::string node = loop.node() + "p1";
  const std::string slot = m_letterRoot + "/F";
  // Mounting needs a kernel driver and the right to mount; without them the
  // rest still runs on the unmounted volume.
  const bool mounted = mount(node.c_str(), slot.c_str(), "ext4", 0, nullptr) == 0;
  if (mounted) m_mounted.push_back(slot);
  const std::vector<DriveSpec> drives = test::UseDrives({m_image});
  MountPointList& list = MountPointList::Instance();
  list.Refresh(drives);
  if (mounted) {
    EXPECT_EQ(list.FindDriveLetter(0, 2048 * 512), 'F');
    uint64_t total = 0, free = 0;
    EXPECT_TRUE(QueryVolumeSpace('F', &total, &free));
  }
  VolumeInfo info;
  ASSERT_TRUE(ProbeVolume(drives[0], 2048 * 512, 20480 * 512, &info));
  EXPECT_EQ(info.fileSystemName, "ext4");
  EXPECT_EQ(info.label, "LOOPVOL");

  char path[128] = {};
  list.FindVolumePath(0, 2048 * 512, path);
  VolumeHandle h = OpenAndLockVolume(path, drives);
  ASSERT_TRUE(h.IsValid());
  // A second lock is refused after five tries.
  const auto t0 = std::chrono::steady_clock::now();
  VolumeHandle second = OpenAndLockVolume(path, drives);
  const auto spent = std::chrono::steady_clock::now() - t0;
  EXPECT_FALSE(second.IsValid());
  EXPECT_GE(spent, std::chrono::milliseconds(450));

  if (mounted) {
    // Busy: a file open on the volume keeps it mounted.
    const std::string busy = slot + "/busy";
    int fd = ::open(busy.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DismountVolume(h), static_cast<uint32_t>(EBUSY));
    ::close(fd);
  }
  if (!mounted) {
    // Someone else holding the node exclusively makes the dismount fail.
    int holder = ::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    EXPECT_EQ(DismountVolume(h), static_cast<uint32_t>(EBUSY));
    ::close(holder);
  }
  EXPECT_EQ(DismountVolume(h), 0u);
  m_mounted.clear();
  for (const MountEntry& m : ReadMountTable()) EXPECT_NE(m.mountPoint, slot);
  // The node is held exclusively until release.
  EXPECT_LT(::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC), 0);
  EXPECT_EQ(ReleaseVolume(h), 0u);
  EXPECT_FALSE(h.IsValid());
  int fd = ::open(node.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
  EXPECT_EQ(DismountVolume(h), static_cast<uint32_t>(EBADF));
  // A lock is free again once released.
  VolumeHandle again = OpenAndLockVolume(path, drives);
  EXPECT_TRUE(again.IsValid());
  EXPECT_EQ(ReleaseVolume(again), 0u);
}

TEST_F(LoopDeviceTest, WritingTheLayoutOfABlockDeviceTellsTheKernel) {
  LoopDevice loop(m_image);
  ASSERT_FALSE(loop.node().empty());
  std::string why;
  if (!CanWriteBlockDevice(loop.node(), &why))
    GTEST_SKIP() << "writing to " << loop.node() << " is refused here: " << why;
  const std::vector<DriveSpec> drives = test::UseDrives({loop.node()});
  DiskManager& disks = DiskManager::Instance();
  disks.Refresh();
  IDiskManagerItemInterface* item = disks.FindDiskItem(0);
  ASSERT_NE(item, nullptr);
  std::vector<PartitionLayoutRecord> records;
  ASSERT_EQ(item->ListPartitions(records), 0);
  ASSERT_EQ(records.size(), 2u);
  PartitionLayoutRecord added;
  added.partitionType = 0x0B;
  added.primary = 1;
  added.partitionNumber = 3;
  added.startSector = 43008;
  added.hiddenSectors = 43008;
  added.sectorCount = 8192;
  records.push_back(added);
  ASSERT_EQ(item->WritePartitionLayout(records), 0);
  for (int n : {1, 2, 3}) EXPECT_TRUE(IsBlock(loop.node() + "p" + std::to_string(n))) << n;
  std::string out;
  ASSERT_EQ(Shell("sfdisk -d '" + m_image + "'", &out), 0);
  EXPECT_NE(out.find("start=       43008, size=        8192, type=b"), std::string::npos) << out;

  // The volume list now names partition nodes as volume paths.
  disks.Refresh();
  char path[128] = {};
  MountPointList::Instance().FindVolumePath(0, 43008 * 512, path);
  EXPECT_EQ(std::string(path), loop.node() + "p3");
  // No geometry from a loop device: the 255 x 63 stand-in.
  auto* geometry = dynamic_cast<IDiskGeometry*>(disks.FindDiskItem(0));
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->GetTracksPerCylinder(), 255);
  EXPECT_EQ(geometry->GetSectorsPerTrack(), 63);

  // The node form of a volume path locks the whole disk and claims the node.
  VolumeHandle h = OpenAndLockVolume(path, drives);
  ASSERT_TRUE(h.IsValid());
  EXPECT_EQ(h.drivePath, loop.node());
  EXPECT_EQ(h.offset, 43008 * 512ull);
  EXPECT_EQ(DismountVolume(h), 0u);
  EXPECT_LT(::open(path, O_RDONLY | O_EXCL | O_CLOEXEC), 0);
  EXPECT_EQ(ReleaseVolume(h), 0u);
  test::UseDrives({});
  disks.Refresh();
}

TEST_F(LoopDeviceTest, BlockDeviceZeroingAndReadOnlyDevices) {
  LoopDevice loop(m_image);
  ASSERT_FALSE(loop.node().empty());
  std::string why;
  if (!CanWriteBlockDevice(loop.node(), &why))
    GTEST_SKIP() << "writing to " << loop.node() << " is refused here: " << why;
  const DriveSpec drive = test::UseDrives({loop.node()})[0];
  {
    CDiskStorage disk(0, drive);
    std::vector<uint8_t> ones(64 * 512, 0xA5);
    ASSERT_EQ(disk.WriteSectors(ones.data(), 60000, 64, 512), 0u);
    ASSERT_EQ(disk.ZeroSectors(60008, 16, 512), 0u);
    std::vector<uint8_t> got(64 * 512);
    ASSERT_EQ(disk.ReadSectors(got.data(), 60000, 64, 512), 0u);
    for (size_t i = 0; i < got.size(); ++i) {
      const bool zeroed = i >= 8 * 512 && i < 24 * 512;
      ASSERT_EQ(got[i], zeroed ? 0 : 0xA5) << i;
    }
  }
  // A read-only loop device: listed, readable, and every write is EROFS,
  // which the table writer reports as write-protected.
  std::string out;
  ASSERT_EQ(Shell("losetup -r --show -f '" + m_image + "'", &out), 0) << out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  struct Detach {
    std::string node;
    ~Detach() { Shell("losetup -d '" + node + "'"); }
  } detach{out};
  test::UseDrives({out});
  DiskManager& disks = DiskManager::Instance();
  disks.Refresh();
  IDiskManagerItemInterface* item = disks.FindDiskItem(0);
  ASSERT_NE(item, nullptr);
  uint8_t sector[512];
  EXPECT_EQ(item->GetStorage()->ReadSectors(sector, 0, 1, 512), 0u);
  EXPECT_EQ(item->GetStorage()->WriteSectors(sector, 0, 1, 512), static_cast<uint32_t>(EROFS));
  EXPECT_EQ(item->GetStorage()->ZeroSectors(100, 8, 512), static_cast<uint32_t>(EROFS));
  std::vector<PartitionLayoutRecord> records;
  ASSERT_EQ(item->ListPartitions(records), 0);
  EXPECT_EQ(item->WritePartitionLayout(records), kErrWriteProtected);
  test::UseDrives({});
  disks.Refresh();
}

}  // namespace
}  // namespace zt
