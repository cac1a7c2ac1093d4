// Drive letters as mount slots: the lookups and their waits, and, as root
// with loop devices and FUSE, the three letter cases (free, already the
// device's, held by another volume) on two NTFS partitions of an image.
#include "partition/volume_mount.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/operation_apply.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/mount_point_list.h"
#include "disk/platform/loop_attachment.h"
#include "disk/platform/mount_wait.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

class VolumeMount : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMountWaitForTest([this](int ms) { m_waits.push_back(ms); });
    setenv("DISKFORMATTER_LETTER_ROOT", m_dir.File("letters").c_str(), 1);
  }
  void TearDown() override {
    SetMountWaitForTest({});
    unsetenv("DISKFORMATTER_LETTER_ROOT");
    DiskManager::SetSource(DiskSource::Named({}));
    DiskManager::Instance().Refresh();
  }
  test::TempDir m_dir;
  std::vector<int> m_waits;
};

TEST_F(VolumeMount, LinkLookupsRefuseBadArgumentsAtOnce) {
  char out[260];
  char small[100];
  EXPECT_FALSE(ResolveSymbolicLink("", out, sizeof out));
  EXPECT_FALSE(ResolveSymbolicLink(PartitionLinkName(0, 1), small, sizeof small));
  EXPECT_FALSE(ResolveSymbolicLink("Harddisk0/Partition1/../x", out, sizeof out));
  EXPECT_FALSE(ResolveSymbolicLink("/dev/zt-absent-node1", out, sizeof out));
  EXPECT_FALSE(FindDosDeviceName(LetterRoot() + "/", "/dev/null", small, sizeof small));
  EXPECT_FALSE(MountDriveLetter(0, "/dev/null"));
  EXPECT_FALSE(CreateDriveLetterPoint('E', "relative/path"));
  EXPECT_FALSE(CreateDriveLetterPoint('1', "/dev/null"));
  EXPECT_TRUE(m_waits.empty());
}

TEST_F(VolumeMount, MissingPartitionCostsSixLookups) {
  DiskManager::SetSource(DiskSource::Named({}));
  EXPECT_EQ(MountPartition('E', 3, 1), 0);
  EXPECT_EQ(m_waits, std::vector<int>(6, 1000));
}

// A slot the mount could not use is taken away again, with the letter
// root when this attempt made it: no empty mount folder is left behind.
// A node that is not there fails the mount for root and others alike.
TEST_F(VolumeMount, FailedMountLeavesNoEmptyFolder) {
  const std::string root = m_dir.File("letters");
  EXPECT_FALSE(CreateDriveLetterPoint('K', "/dev/zt-absent-node1"));
  EXPECT_EQ(LastMountFailure().rfind("mounting /dev/zt-absent-node1 at " + root + "/K failed: ", 0),
            0u)
      << LastMountFailure();
  EXPECT_NE(access(root.c_str(), F_OK), 0);
  // A letter root that was there stays; only the slot goes.
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  EXPECT_FALSE(CreateDriveLetterPoint('K', "/dev/zt-absent-node1"));
  EXPECT_EQ(access(root.c_str(), F_OK), 0);
  EXPECT_NE(access((root + "/K").c_str(), F_OK), 0);
  // A slot that was there before is not ours to remove.
  ASSERT_EQ(mkdir((root + "/K").c_str(), 0755), 0);
  EXPECT_FALSE(CreateDriveLetterPoint('K', "/dev/zt-absent-node1"));
  EXPECT_EQ(access((root + "/K").c_str(), F_OK), 0);

  DiskManager::SetSource(DiskSource::Named({}));
  EXPECT_EQ(MountPartition('E', 3, 1), 0);
  EXPECT_EQ(LastMountFailure(), "the device node of partition 1 of disk 3 could not be found");
}

class VolumeMountAsRoot : public VolumeMount {
 protected:
  void SetUp() override {
    VolumeMount::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (test::RunTool({"sh", "-c", "command -v mount.ntfs-3g"}) != 0) GTEST_SKIP() << "no ntfs-3g";
    m_image = m_dir.File("two.img");
    ASSERT_TRUE(test::MakeSparseFile(m_image, 128 << 20));
    ASSERT_EQ(
        test::RunTool({"sfdisk", "-q", "--no-reread", "--no-tell-kernel", m_image}, "label: dos\n"),
        0);
    DiskManager::SetSource(DiskSource::Named({{m_image, 512, false}}));
    DiskManager::Instance().Refresh();
    // Two NTFS primaries made by our own create, without letters.
    for (int i = 0; i < 2; ++i) CreateNtfs(40);
    m_loop = std::make_unique<LoopAttachment>();
    ASSERT_EQ(m_loop->Attach(m_image, 512), 0);
    std::vector<PartitionLayoutRecord> records;
    ASSERT_EQ(DiskManager::Instance().FindDiskItem(0)->ListPartitions(records), 0);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(m_loop->SyncPartitions(records, 512), 0);
    m_p1 = m_loop->PartitionNode(1);
    m_p2 = m_loop->PartitionNode(2);
    for (int i = 0; i < 50 && (access(m_p1.c_str(), F_OK) || access(m_p2.c_str(), F_OK)); ++i) {
      usleep(100000);
    }
  }

  void TearDown() override {
    for (char c : {'E', 'F'}) {
      const std::string slot = LetterSlot(c);
      for (int i = 0; i < 20 && umount2(slot.c_str(), 0) == 0; ++i) {
      }
    }
    m_loop.reset();
    VolumeMount::TearDown();
  }

  struct QuietHost : IApplyReporter {
    void ShowError(const std::string& c, const std::string& t) override { errors += c + ": " + t; }
    void ReloadDisks() override { DiskManager::Instance().Refresh(); }
    void Wait(int) override {}
    std::string errors;
  };

  void CreateNtfs(uint32_t mib) {
    IPartitionMangerInterface* m = DiskManager::Instance().FindDiskItem(0)->GetPartitionManager();
    IPartitionManagerItemInterface* gap = nullptr;
    for (uint32_t i = 0; i < m->GetItemCount() && !gap; ++i) {
      if (m->GetItem(i)->IsFree()) gap = m->GetItem(i);
    }
    ASSERT_NE(gap, nullptr);
    OperationRecord r;
    r.SetPartitionItem(gap);
    r.SetStartSector(gap->GetStartSector());
    r.SetSectorCount(static_cast<uint64_t>(mib) << 11);
    r.SetPrimary(1);
    r.SetDriveLetter('*');
    r.SetFileSystemName("NTFS");
    r.SetFileSystemType(kFsNtfs);
    r.SetClusterBytes(4096);
    QuietHost host;
    ASSERT_EQ(ApplyCreate(r, host), 0) << host.errors;
  }

  bool MountedFrom(char letter, const std::string& node) {
    char out[260] = {};
    return FindDosDeviceName(LetterRoot() + "/", node, out, sizeof out) && out[0] == letter;
  }

  std::string m_image;
  std::unique_ptr<LoopAttachment> m_loop;
  std::string m_p1, m_p2;
};

TEST_F(VolumeMountAsRoot, TheThreeLetterCases) {
  // A free letter: one creation, no wait.
  EXPECT_TRUE(MountDriveLetter('E', m_p1));
  EXPECT_TRUE(MountedFrom('E', m_p1));
  EXPECT_TRUE(m_waits.empty());

  // The device already has the letter: both points go, 1 s, created again.
  EXPECT_TRUE(MountDriveLetter('E', m_p1));
  EXPECT_TRUE(MountedFrom('E', m_p1));
  EXPECT_EQ(m_waits, std::vector<int>{1000});

  // A letter held by another volume: that volume loses it.
  m_waits.clear();
  EXPECT_TRUE(MountDriveLetter('E', m_p2));
  EXPECT_TRUE(MountedFrom('E', m_p2));
  EXPECT_FALSE(MountedFrom('E', m_p1));
  EXPECT_EQ(m_waits, std::vector<int>{2000});

  // A slot that cannot be freed (a file open on it): five attempts, 10 s.
  m_waits.clear();
  const std::string held = LetterSlot('E') + "/held.txt";
  std::ofstream(held) << "x";
  int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(MountDriveLetter('E', m_p1));
  EXPECT_EQ(m_waits, std::vector<int>(5, 2000));
  close(fd);
  EXPECT_TRUE(MountedFrom('E', m_p2));
}

}  // namespace
}  // namespace zt
