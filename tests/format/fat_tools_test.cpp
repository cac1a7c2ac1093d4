// Volumes on partitions that do not start at the image start, read by
// programs we did not write: fsck.fat on the partition's bytes, mtools
// writing and reading a 10 MiB file through an image offset, blkid probing
// at the offset, and (as root) fsck.fat on a loop device over the partition.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "fat_test_support.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// One volume to build and check. The lengths sectors and start count sectors of bps bytes, so
// start 256 with bps 4096 lies at byte 1048576.
struct OffsetCase {
  const char* name;
  uint32_t fatType;
  int32_t bps;
  uint32_t spc;
  uint64_t sectors;
  uint64_t start;
  const char* blkidVersion;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class FatOnPartition : public ::testing::TestWithParam<OffsetCase> {};

// The fixed seed gives the same bytes on each run. The temporary stream is destroyed at the end of
// its statement, so the file is closed before the path is returned.
std::string WriteRandomFile(const std::string& path, size_t bytes) {
  std::vector<char> data(bytes);
  std::mt19937 rng(12345);
  for (auto& c : data) c = static_cast<char>(rng());
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
  return path;
}

TEST_P(FatOnPartition, ToolsReadTheVolume) {
  for (const char* tool : {"fsck.fat", "mcopy", "blkid"}) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const OffsetCase& c = GetParam();
  FatJob job;
  job.fatType = c.fatType;
  job.bytesPerSector = c.bps;
  job.sectorsPerCluster = c.spc;
  job.sectors = c.sectors;
  job.startSector = c.start;
  job.label = "OFFSETVOL";
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.Format().rc, 0);

  std::string report;
  // Every case starts past sector 0, so this is an extracted copy; later writes to the image do
  // not show in it.
  const std::string part = image.PartitionFile();
  ASSERT_FALSE(part.empty());
  EXPECT_TRUE(FsckFatClean(part, &report)) << report;

  // Both blkid -O and the mtools @@ suffix take bytes, not sectors: start 63 with 512-byte sectors
  // gives 32256.
  const std::string offset = std::to_string(image.PartitionOffset());
  CommandResult probe = RunCommand("blkid -p -o export -O " + offset + " " + Quote(image.path()));
  EXPECT_NE(probe.output.find("TYPE=vfat"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("LABEL=OFFSETVOL"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find(std::string("VERSION=") + c.blkidVersion), std::string::npos)
      << probe.output;

  const std::string dir = image.path().substr(0, image.path().rfind('/'));
  // Each case has 4096-byte clusters, so 10 MiB takes 2560 of them. That fits even the smallest
  // volume, FAT12 with 32067 sectors, about 15.6 MiB.
  const std::string src = WriteRandomFile(dir + "/in.bin", 10 << 20);
  const std::string out = dir + "/out.bin";
  const std::string target = Quote(image.path() + "@@" + offset);
  CommandResult put =
      RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i " + target + " " + Quote(src) + " ::/DATA.BIN");
  ASSERT_EQ(put.status, 0) << put.output;
  // The -n option lets mcopy overwrite without asking, so the command cannot stop at a prompt.
  CommandResult get =
      RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + target + " ::/DATA.BIN " + Quote(out));
  ASSERT_EQ(get.status, 0) << get.output;
  EXPECT_EQ(RunCommand("cmp -s " + Quote(src) + " " + Quote(out)).status, 0);

  // After mtools' write the volume must still be consistent.
  const std::string after = image.PartitionFile();
  // The partition is extracted again above because the first copy predates the file mcopy added.
  EXPECT_TRUE(FsckFatClean(after, &report)) << report;
}

// The sizes must suit the FAT type, which follows from the cluster count: 32067 / 8 is about 4008,
// below FAT12's limit of 4085; 500000 / 8 is 62500, below FAT16's 65525; 2097152 / 8 is 262144,
// which needs FAT32.
const OffsetCase kOffsetCases[] = {
    {"fat32_start63", kFatType32, 512, 8, 2097152, 63, "FAT32"},
    {"fat32_start2048", kFatType32, 512, 8, 2097152, 2048, "FAT32"},
    {"fat32_4096_start256", kFatType32, 4096, 1, 300000, 256, "FAT32"},
    {"fat16_start63", kFatType16, 512, 8, 500000, 63, "FAT16"},
    {"fat12_start2048", kFatType12, 512, 8, 32067, 2048, "FAT12"},
};

INSTANTIATE_TEST_SUITE_P(Offsets, FatOnPartition, ::testing::ValuesIn(kOffsetCases),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) {
                           // The name becomes the test's suffix, so it must be unique and hold
                           // only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The same check through the kernel's view of the partition.
TEST(FatOnLoopDevice, FsckOnThePartitionDevice) {
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  if (!HaveTool("losetup") || !HaveTool("fsck.fat")) GTEST_SKIP() << "losetup/fsck.fat missing";
  FatJob job;
  job.sectors = 2097152;
  job.startSector = 63;
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.Format().rc, 0);
  // The size limit ends the loop device where the partition ends, so fsck.fat sees the partition's
  // own length. With --show, losetup prints the device it picked.
  CommandResult attach = RunCommand(
      "losetup -f --show -o " + std::to_string(image.PartitionOffset()) + " --sizelimit " +
      std::to_string(image.PartitionBytes()) + " " + Quote(image.path()));
  if (attach.status != 0) GTEST_SKIP() << "losetup failed: " << attach.output;
  std::string loop = attach.output.substr(0, attach.output.find('\n'));
  ASSERT_EQ(loop.rfind("/dev/loop", 0), 0u) << loop;
  std::string report;
  // The result is kept so that the device is detached before a failed check is reported.
  const bool clean = FsckFatClean(loop, &report);
  RunCommand("losetup -d " + Quote(loop));
  EXPECT_TRUE(clean) << report;
}

}  // namespace
}  // namespace zt::test
