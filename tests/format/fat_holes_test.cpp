// The FAT formatter on sparse images: the FAT area read test passes over
// ranges the storage reports as holes and reads everything else, and the
// zeroed FAT copies of a real image become holes, so a freshly formatted
// 2 TiB volume occupies almost nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "disk/disk_source.h"
#include "fat_test_support.h"
#include "format/fat/fat_geometry.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/listed_disks.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// An image device that reports chosen sector ranges as holes and records
// every read, so a test sees which sectors the read test touched.
class HoleReportingDevice : public ImageDevice {
 public:
  using ImageDevice::ImageDevice;

  uint64_t HoleSectorsAt(uint64_t first, uint64_t count, int32_t) override {
    for (const auto& [begin, end] : holes) {
      if (first >= begin && first < end) return std::min(count, end - first);
    }
    return 0;
  }
  uint32_t ReadSectors(void* buffer, uint64_t first, int32_t count, int32_t bps) override {
    reads.emplace_back(first, first + static_cast<uint64_t>(count));
    return ImageDevice::ReadSectors(buffer, first, count, bps);
  }

  std::vector<std::pair<uint64_t, uint64_t>> holes;  // [begin, end) in sectors
  std::vector<std::pair<uint64_t, uint64_t>> reads;
};

struct Formatted {
  int32_t rc = 1;
  uint32_t reserved = 0;
};

Formatted FormatOn(IDeviceOperateInterface* device, const FatJob& job) {
  FakePartition partition(device, 0, job.sectors, job.bytesPerSector, 3);
  FakeDisk disk;
  disk.entry.diskNumber = 3;
  disk.entry.bps = job.bytesPerSector;
  disk.entry.total = job.sectors;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = job.sectorsPerCluster;
  request.totalSectors = static_cast<uint32_t>(job.sectors);
  request.fatType = job.fatType;
  CFatFormat formatter(&request, [&disk](int32_t n) -> IDiskManagerItemInterface* {
    return n == disk.entry.diskNumber ? &disk : nullptr;
  });
  Formatted out;
  out.rc = formatter.Format();
  out.reserved = formatter.GetReservedSectors();
  return out;
}

TEST(FatHoles, ReadTestPassesOverHolesAndReadsTheRest) {
  FatJob job;
  job.fatType = kFatType32;
  job.sectors = 1 << 20;  // 512 MiB, FAT32 with 8 sectors per cluster
  job.sectorsPerCluster = 8;
  const FatRun plan = PlannedLayout(job);
  ASSERT_EQ(plan.rc, 0);
  // The read test covers the FAT area of the layout before the data
  // remainder moves into the reserved area.
  fat::FatLayoutPlan tested;
  ASSERT_TRUE(fat::PlanFatLayout(job.fatType, static_cast<uint32_t>(job.sectors),
                                 job.sectorsPerCluster, 512, &tested));
  const uint64_t fatStart = tested.reservedSectors;
  const uint64_t fatEnd = fatStart + 2 * uint64_t{tested.fatSectors};
  const uint64_t mid = fatStart + plan.fatSectors / 2;

  struct Case {
    const char* name;
    std::vector<std::pair<uint64_t, uint64_t>> holes;
    uint64_t badSector;
    bool grows;  // the bad sector is read, so the reserved area grows past it
  } cases[] = {
      {"no holes, bad sector in the FAT", {}, mid, true},
      {"whole FAT area a hole, bad sector in it", {{0, fatEnd + 100}}, mid, false},
      {"hole after the bad sector", {{mid + 1, fatEnd}}, mid, true},
      {"bad sector in a hole between data", {{fatStart + 10, mid + 10}}, mid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("disk.img");
    ASSERT_TRUE(MakeSparseFile(path, job.sectors * 512));
    HoleReportingDevice device(path, 0);
    ASSERT_TRUE(device.ok());
    device.holes = c.holes;
    device.badReads = {c.badSector};
    const Formatted run = FormatOn(&device, job);
    ASSERT_EQ(run.rc, 0);
    if (c.grows) {
      EXPECT_GT(run.reserved, plan.reserved);
    } else {
      EXPECT_EQ(run.reserved, plan.reserved);
    }
    // No read of the FAT area starts in a reported hole (a chunk begun in
    // data may run into one), and when the test passes every sector of the
    // FAT area outside the holes was read.
    std::vector<bool> read(fatEnd, false);
    for (const auto& [begin, end] : device.reads) {
      for (uint64_t s = begin; s < end && s < fatEnd; ++s) read[s] = true;
      if (begin < fatStart || begin >= fatEnd) continue;
      for (const auto& [hb, he] : c.holes) {
        EXPECT_FALSE(begin >= hb && begin < he) << "read " << begin << "+" << end - begin;
      }
    }
    if (!c.grows) {
      for (uint64_t s = fatStart; s < fatEnd; ++s) {
        bool inHole = false;
        for (const auto& [hb, he] : c.holes) inHole = inHole || (s >= hb && s < he);
        if (!inHole) {
          ASSERT_TRUE(read[s]) << "sector " << s << " was not read";
        }
      }
    }
  }
}

class FatSparseImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  }
  void TearDown() override { ClearListedDrives(); }

  IPartitionManagerItemInterface* Partition(const std::string& path) {
    DriveSpec d;
    d.path = path;
    ListDrives({d});
    return FirstPartition(0);
  }

  TempDir m_dir;
};

// The largest MBR partition of a 2 TiB image, with 64 KiB clusters: the two
// FAT copies are 256 MiB each, and all of that stays a hole.
TEST_F(FatSparseImage, FreshTwoTebibyteFat32OccupiesUnderOneMebibyte) {
  const std::string path = m_dir.File("big.img");
  ASSERT_TRUE(MakeSparseFile(path, 2ull << 40));
  ASSERT_TRUE(SfdiskWrite(path, "start=2048, size=4294965248, type=c\n"));
  IPartitionManagerItemInterface* partition = Partition(path);
  ASSERT_NE(partition, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(partition, "FAT32", "BIG", 128), 0);
  EXPECT_LT(AllocatedBytes(path), 1u << 20);
  std::string out;
  ASSERT_EQ(RunTool({"mdir", "-i", path + "@@1048576", "::"}, "", &out), 0) << out;
  EXPECT_NE(out.find("Volume in drive : is BIG"), std::string::npos) << out;
}

// Formatting over old data: the FAT area that held data is zeroed as holes
// and reads back as zeros; fsck.fat accepts the volume.
TEST_F(FatSparseImage, ZeroedFatAreaOfAnImageBecomesHoles) {
  const std::string path = m_dir.File("used.img");
  ASSERT_TRUE(MakeSparseFile(path, 600ull << 20));
  ASSERT_TRUE(SfdiskWrite(path, "start=2048, size=1200000, type=c\n"));
  {
    // Old contents everywhere in the partition's first 64 MiB.
    std::string out;
    ASSERT_EQ(Shell("dd if=/dev/urandom of=" + Quote(path) +
                        " bs=1M seek=1 count=64 conv=notrunc status=none",
                    &out),
              0)
        << out;
  }
  const uint64_t before = AllocatedBytes(path);
  IPartitionManagerItemInterface* partition = Partition(path);
  ASSERT_NE(partition, nullptr);
  CFormat format;
  ASSERT_EQ(format.Format(partition, "FAT32", "REUSED", 8), 0);
  EXPECT_LT(AllocatedBytes(path), before);
  const std::string volume = m_dir.File("volume.img");
  ASSERT_TRUE(ExtractVolume(path, 2048, 1200000, 512, volume));
  std::string report;
  EXPECT_TRUE(FsckFatClean(volume, &report)) << report;
}

}  // namespace
}  // namespace zt::test
