// Space figures of volumes our formatters made, after files were written to
// them by mtools and ntfs-3g's ntfscp: the disk list must count exactly what
// fsck.fat and ntfsinfo count.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "disk/disk_source.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/listed_disks.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// Formats a partition inside a sparse disk image, puts files on it with outside tools, and
// compares the sizes the partition list reports with those an outside checker counts. The fixture
// makes a partitioned image and a payload for each test; Partition() lists the image as a drive,
// Volume() copies the partition out as a bare volume, and PutBack() copies it in again. Each test
// lists the drive twice, before the format and after the files are in, because the figures
// compared must be those of the filled volume.
constexpr uint64_t kStart = 2048;
constexpr uint64_t kSectors = 400000;

struct Figures {
  uint64_t total = 0;
  uint64_t free = 0;
};

// Gives 0 when the pattern is not found, so a change in a tool's wording shows up as a zero
// cluster size, which both tests assert against.
uint64_t Number(const std::string& text, const char* pattern, size_t group = 1) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::stoull(m[group]) : 0;
}

class FormattedSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sfdisk", "fsck.fat", "mcopy", "ntfscp", "ntfsinfo"}) {
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    m_image = m_dir.File("disk.img");
    ASSERT_TRUE(MakeSparseFile(m_image, (kStart + kSectors + 2048) * 512));
    ASSERT_TRUE(SfdiskWrite(m_image, "start=2048, size=400000, type=7\n"));
    m_file = m_dir.File("payload.bin");
    ASSERT_EQ(Shell("head -c 5000000 /dev/urandom > " + Quote(m_file)), 0);
  }
  // Runs before m_dir is destroyed, so the list is cleared while the image file still exists.
  void TearDown() override { ClearListedDrives(); }

  IPartitionManagerItemInterface* Partition() {
    DriveSpec d;
    d.path = m_image;
    ListDrives({d});
    return FirstPartition(0);
  }
  std::string Volume() {
    std::string v = m_dir.File("volume.img");
    EXPECT_TRUE(ExtractVolume(m_image, kStart, kSectors, 512, v));
    return v;
  }
  void PutBack(const std::string& volume) {
    // The seek equals kStart. Without conv=notrunc, dd would cut the image off at the end of the
    // volume and lose the 2048 sectors behind the partition.
    ASSERT_EQ(Shell("dd if=" + Quote(volume) + " of=" + Quote(m_image) +
                    " bs=512 seek=2048 conv=notrunc status=none"),
              0);
  }

  TempDir m_dir;
  std::string m_image;
  std::string m_file;
};

TEST_F(FormattedSpace, Fat32WithFilesFromMtools) {
  IPartitionManagerItemInterface* p = Partition();
  ASSERT_NE(p, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(p, "FAT32", "OURS", 1), 0);
  std::string out;
  for (const char* name : {"::a.bin", "::b.bin", "::c.bin"}) {
    // The partition starts at 2048 * 512 = 1048576 bytes, the offset given after @@.
    ASSERT_EQ(RunToolMerged({"mcopy", "-i", m_image + "@@1048576", m_file, name}, &out), 0) << out;
  }
  ASSERT_EQ(RunToolMerged({"fsck.fat", "-n", "-v", Volume()}, &out), 0) << out;
  const uint64_t cluster = Number(out, R"((\d+) bytes per cluster)");
  // fsck.fat prints used/total clusters, so group 2 is the total and group 1 the used count that
  // is subtracted for the free space.
  Figures want{Number(out, R"((\d+)/(\d+) clusters)", 2) * cluster, 0};
  want.free = want.total - Number(out, R"((\d+)/(\d+) clusters)", 1) * cluster;
  ASSERT_GT(cluster, 0u);
  p = Partition();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTotalBytes(), want.total);
  EXPECT_EQ(p->GetFreeBytes(), want.free);
  EXPECT_GE(p->GetUsedBytes(), 15000000u);
}

TEST_F(FormattedSpace, NtfsWithFilesFromNtfscp) {
  IPartitionManagerItemInterface* p = Partition();
  ASSERT_NE(p, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(p, "NTFS", "OURS", 8), 0);
  const std::string volume = Volume();
  std::string out;
  for (const char* name : {"a.bin", "b.bin"}) {
    ASSERT_EQ(RunToolMerged({"ntfscp", "-q", volume, m_file, name}, &out), 0) << out;
  }
  // ntfscp changed only the extracted copy; it must be back in the image before the drive is
  // listed again.
  PutBack(volume);
  ASSERT_EQ(RunTool({"ntfsinfo", "-m", volume}, "", &out), 0);
  const uint64_t cluster = Number(out, R"(Cluster Size: (\d+))");
  ASSERT_GT(cluster, 0u);
  const Figures want{Number(out, R"(Volume Size in Clusters: (\d+))") * cluster,
                     Number(out, R"(Free Clusters: (\d+))") * cluster};
  p = Partition();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTotalBytes(), want.total);
  EXPECT_EQ(p->GetFreeBytes(), want.free);
  EXPECT_GE(p->GetUsedBytes(), 10000000u);
}

}  // namespace
}  // namespace zt::test
