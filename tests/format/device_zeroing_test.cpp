// On a block device every zero of a fresh volume is made by the device's
// own zeroing command (a punch or BLKZEROOUT), never by writing zero-filled
// sectors:
// the format runs under strace on a loop device over the test's own image,
// with the partition's node present and held exclusively during the format
// as it is for a user's disk, and no pwrite to the device may carry only
// zeros, nor any zeroing be refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "disk/drive_file.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

// A loop device over an image of the test, with the kernel's partitions of
// it (and only those) present; partitions and device go in the destructor.
class LoopWithPartitions {
 public:
  explicit LoopWithPartitions(const std::string& image) {
    std::string out;
    if (test::RunTool({"losetup", "--show", "-f", image}, "", &out) != 0) return;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    m_node = out;
    // A loop device keeps the partitions an earlier user gave it.
    test::RunTool({"partx", "-d", m_node});
    m_ok = test::RunTool({"partx", "-a", m_node}) == 0;
  }
  ~LoopWithPartitions() {
    if (m_node.empty()) return;
    test::RunTool({"partx", "-d", m_node});
    test::RunTool({"losetup", "-d", m_node});
  }
  bool ok() const { return m_ok; }
  const std::string& node() const { return m_node; }

 private:
  std::string m_node;
  bool m_ok = false;
};

// Whether the string strace printed with -x at quote ("\x00\x1fAB...")
// stands for zero bytes only; *whole is false when it was cut short.
bool PrintedZerosOnly(const std::string& line, size_t quote, bool* whole) {
  size_t i = quote + 1;
  while (line.compare(i, 4, "\\x00") == 0) i += 4;
  const bool zeros = i < line.size() && line[i] == '"';
  // The end of the string: the first quote not escaped.
  size_t end = quote + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  *whole = end < line.size() && line.compare(end + 1, 3, "...") != 0;
  return zeros;
}

class DeviceZeroing : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceZeroing, NoZeroFilledWriteReachesTheDevice) {
  const std::string fs = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  for (const char* tool : {"losetup", "partx", "strace", "fsck.fat"}) {
    if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  if (fs == "NTFS" && !test::HaveNtfsTools()) GTEST_SKIP() << "no ntfs-3g tools";
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string image =
      world.Image("dev.img", 1024,
                  "label: dos\nstart=2048, type=" + std::string(fs == "NTFS" ? "7" : "c") + "\n");
  LoopWithPartitions loop(image);
  ASSERT_TRUE(loop.ok()) << "cannot attach " << image;
  const std::string trace = world.dir.File("trace.txt");
  std::string out, err;
  // A sanitizer build's leak check cannot run under ptrace.
  test::ScopedEnv noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  const int rc = test::RunTool({test::FindTool("strace"),
                                "-f",
                                "-y",
                                "-x",
                                "-s",
                                "1048576",
                                "-e",
                                "trace=pwrite64,pwritev,write,ioctl,fallocate",
                                "-e",
                                "signal=none",
                                "-o",
                                trace,
                                testing::CliPath(),
                                "--disk",
                                loop.node(),
                                "format",
                                "1:0",
                                "--fs",
                                fs,
                                "--label",
                                "DEV"},
                               "", &out, &err);
  ASSERT_EQ(rc, 0) << err;

  const std::string onDevice = "<" + loop.node() + ">";
  std::ifstream in(trace);
  std::string line;
  int zeroings = 0, writes = 0;
  while (std::getline(in, line)) {
    if (line.find(onDevice) == std::string::npos) continue;
    if (line.find("BLKZEROOUT") != std::string::npos ||
        line.find("fallocate(") != std::string::npos) {
      EXPECT_NE(line.find(") = 0"), std::string::npos) << "a zeroing refused: " << line;
      ++zeroings;
      continue;
    }
    const size_t call = line.find("pwrite64(");
    if (call == std::string::npos) {
      EXPECT_EQ(line.find("write("), std::string::npos) << line.substr(0, 200);
      continue;
    }
    const size_t quote = line.find('"', call);
    ASSERT_NE(quote, std::string::npos) << line.substr(0, 200);
    bool whole = false;
    const bool zeros = PrintedZerosOnly(line, quote, &whole);
    ASSERT_TRUE(whole) << line.substr(0, 200);
    ++writes;
    EXPECT_FALSE(zeros) << "a zero-filled write: " << line.substr(line.rfind(','));
  }
  EXPECT_GT(zeroings, 0);
  EXPECT_GT(writes, 0);
  std::string report;
  const std::string volume = loop.node() + "p1";
  EXPECT_EQ(fs == "NTFS" ? test::CheckNtfs(volume, &report) : test::CheckFat(volume, &report), 0)
      << report;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DeviceZeroing, ::testing::Values("FAT32", "NTFS"),
                         [](const auto& info) { return std::string(info.param); });

// A block device's drive remembers the range it zeroed itself as known to
// read as zeros, until a write touches it; what a write leaves before it
// stays known.
TEST(DeviceZeroedRange, KnownUntilWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  for (const char* tool : {"losetup", "partx"}) {
    if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  CliWorld world;
  const std::string image = world.Image("z.img", 16, "label: dos\nstart=2048, type=c\n");
  LoopWithPartitions loop(image);
  ASSERT_TRUE(loop.ok());
  DriveFile drive;
  ASSERT_EQ(drive.OpenPath(loop.node()), 0u);
  ASSERT_TRUE(drive.IsBlockDevice());
  std::vector<uint8_t> sector(512, 0xA5);
  ASSERT_EQ(drive.WriteSectors(sector.data(), 3000, 1, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(3000, 10, 512), 0u);
  ASSERT_EQ(drive.ZeroSectors(2048, 2000, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(2048, 5000, 512), 2000u);
  EXPECT_EQ(drive.HoleSectorsAt(3000, 10, 512), 10u);
  EXPECT_EQ(drive.HoleSectorsAt(2000, 10, 512), 0u);
  ASSERT_EQ(drive.ReadSectors(sector.data(), 3000, 1, 512), 0u);
  EXPECT_EQ(std::count(sector.begin(), sector.end(), 0), 512);
  // A smaller range elsewhere does not replace the larger one.
  ASSERT_EQ(drive.ZeroSectors(20000, 8, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(2048, 5000, 512), 2000u);
  ASSERT_EQ(drive.WriteSectors(sector.data(), 2548, 1, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(2048, 5000, 512), 500u);
  EXPECT_EQ(drive.HoleSectorsAt(2548, 10, 512), 0u);
  EXPECT_EQ(drive.HoleSectorsAt(3000, 10, 512), 0u);
}

}  // namespace
}  // namespace zt
