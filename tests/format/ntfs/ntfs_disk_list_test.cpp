// The NTFS formatter reached the way the program reaches it: CFormat on a
// partition of an image disk listed by the disk manager (one MBR entry, the
// partition at sector 2048). The volume is checked in a copy of
// the partition and, as root, through a loop device at the partition's
// offset; the partition model's boot-sector test must accept it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "disk/disk_source.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/ntfs_file_system.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/listed_disks.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using test::FindTool;
using test::RunToolMerged;
using test::TempDir;

constexpr uint64_t kStart = 2048;

class NtfsOnListedDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveNtfsTools()) GTEST_SKIP() << "ntfs-3g tools not installed";
  }
  void TearDown() override {
    // Leave no drive of ours listed for later tests of the process.
    test::ClearListedDrives();
  }

  // An image with one primary partition of sectors at kStart, listed as
  // disk 0; returns that partition's item.
  IPartitionManagerItemInterface* ListDisk(int32_t bps, uint64_t sectors) {
    m_image = m_dir.File("disk.img");
    if (!test::MakeSparseFile(m_image, (kStart + sectors + 2048) * bps)) return nullptr;
    // One primary partition entry of type 7, counted in the disk's sectors
    // (sfdisk on an image always counts in 512-byte sectors).
    std::vector<uint8_t> mbr(512, 0);
    uint8_t* e = &mbr[446];
    e[4] = 0x07;
    StoreLE32(e + 8, static_cast<uint32_t>(kStart));
    StoreLE32(e + 12, static_cast<uint32_t>(sectors));
    StoreLE32(&mbr[440], 0x5A54A55A);  // disk signature
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    {
      std::fstream f(m_image, std::ios::binary | std::ios::in | std::ios::out);
      f.write(reinterpret_cast<const char*>(mbr.data()), 512);
      if (!f.good()) return nullptr;
    }
    DriveSpec d;
    d.path = m_image;
    d.sectorSize = bps;
    test::ListDrives({d});
    return test::FirstPartition(0);
  }

  std::vector<uint8_t> ReadBytes(uint64_t offset, size_t n) {
    std::vector<uint8_t> out(n);
    std::ifstream in(m_image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
    return out;
  }

  TempDir m_dir;
  std::string m_image;
};

TEST_F(NtfsOnListedDisk, FormatThroughCFormat) {
  struct Case {
    int32_t bps;
    int32_t clusterBytes;
    uint64_t sectors;
  } cases[] = {{512, 4096, 2 * 1024 * 1024}, {512, 65536, 600 * 2048}, {4096, 4096, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bps) + " " + std::to_string(c.clusterBytes));
    IPartitionManagerItemInterface* part = ListDisk(c.bps, c.sectors);
    ASSERT_NE(part, nullptr);
    CFormat format;
    ASSERT_EQ(format.Format(part, "NTFS", "LISTED", c.clusterBytes / c.bps), 0);

    const std::vector<uint8_t> boot = ReadBytes(kStart * c.bps, c.bps);
    EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(boot.data(), c.bps) &&
                 c.clusterBytes / c.bps < 128)
        << "the partition model must accept the boot sector";
    const std::vector<uint8_t> mbr = ReadBytes(0, 512);
    EXPECT_EQ(mbr[510], 0x55);
    EXPECT_EQ(mbr[446 + 4], 0x07) << "the table is not touched";

    const std::string part_img = m_dir.File("part.img");
    std::string out;
    ASSERT_EQ(
        RunToolMerged({"dd", "if=" + m_image, "of=" + part_img, "bs=1M",
                       "iflag=skip_bytes,count_bytes", "skip=" + std::to_string(kStart * c.bps),
                       "count=" + std::to_string(c.sectors * c.bps), "conv=sparse", "status=none"},
                      &out),
        0)
        << out;
    EXPECT_EQ(RunToolMerged({"ntfsfix", "-n", part_img}, &out), 0) << out;
    EXPECT_EQ(RunToolMerged({"ntfsinfo", "-m", part_img}, &out), 0) << out;
    EXPECT_NE(out.find("Volume Name: LISTED"), std::string::npos) << out;
  }
}

// The boot sector as the partition model judges it, for the cluster sizes
// its one-byte test can express.
TEST_F(NtfsOnListedDisk, PartitionModelAcceptsTheBootSector) {
  for (int32_t spc : {1, 2, 8, 16, 64}) {
    IPartitionManagerItemInterface* part = ListDisk(512, 400 * 2048);
    ASSERT_NE(part, nullptr);
    CFormat format;
    ASSERT_EQ(format.Format(part, "NTFS", "", spc), 0);
    const std::vector<uint8_t> boot = ReadBytes(kStart * 512, 512);
    EXPECT_FALSE(CNtfsFileSystem::IsNtfsBootSectorInvalid(boot.data(), 512)) << spc;
  }
}

// As root: the kernel's view of the partition through a loop device at its
// offset, read by ntfs-3g's tools.
TEST_F(NtfsOnListedDisk, LoopDeviceAtThePartitionOffset) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  const uint64_t sectors = 512 * 2048;
  IPartitionManagerItemInterface* part = ListDisk(512, sectors);
  ASSERT_NE(part, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(part, "NTFS", "LOOPED", 8), 0);
  std::string loop;
  ASSERT_EQ(RunToolMerged({"losetup", "--find", "--show", "--offset", std::to_string(kStart * 512),
                           "--sizelimit", std::to_string(sectors * 512), m_image},
                          &loop),
            0)
      << loop;
  while (!loop.empty() && (loop.back() == '\n' || loop.back() == ' ')) loop.pop_back();
  std::string out;
  const int fix = RunToolMerged({"ntfsfix", "-n", loop}, &out);
  const std::string fixOut = out;
  const int ls = RunToolMerged({"ntfsls", "-a", "-s", loop}, &out);
  const std::string lsOut = out;
  std::string detach;
  EXPECT_EQ(RunToolMerged({"losetup", "-d", loop}, &detach), 0) << detach;
  EXPECT_EQ(fix, 0) << fixOut;
  EXPECT_EQ(ls, 0) << lsOut;
  EXPECT_NE(lsOut.find("$UpCase"), std::string::npos) << lsOut;
}

}  // namespace
}  // namespace zt
