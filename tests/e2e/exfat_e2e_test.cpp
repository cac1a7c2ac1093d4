// End to end: the built diskformatter-cli creates and formats exFAT volumes
// on image files (512- and 4096-byte sectors), lists them as exFAT with the
// space figures of their own bitmap, and fsck.exfat, blkid and dump.exfat,
// which we did not write, judge every volume.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "disk/platform/kernel_partition_sync.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

// One item of `list --json` with its space figures.
struct ExfatRow {
  int index = 0;
  bool free = false;
  uint64_t start = 0, sectors = 0;
  int typeByte = 0;
  std::string fileSystem, label;
  uint64_t capacity = 0, used = 0, unused = 0;
};

std::vector<ExfatRow> ParseRows(const std::string& json) {
  static const char* kScript =
      "import json,sys\n"
      "for disk in json.load(sys.stdin)['disks']:\n"
      "  for i in disk['items']:\n"
      "    print(i['index'],int(i['free']),i['start'],i['sectors'],i['type_byte'],\n"
      "          i['file_system'].strip() or '-',i['capacity'],i['used'],i['unused'],\n"
      "          i['label'],sep='\\t')\n";
  std::string out;
  EXPECT_EQ(test::RunTool({"python3", "-c", kScript}, json, &out), 0) << json;
  std::vector<ExfatRow> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string s;
    while (std::getline(fields, s, '\t')) f.push_back(s);
    if (f.size() < 9) continue;
    ExfatRow r;
    r.index = std::stoi(f[0]);
    r.free = f[1] == "1";
    r.start = std::stoull(f[2]);
    r.sectors = std::stoull(f[3]);
    r.typeByte = std::stoi(f[4]);
    r.fileSystem = f[5];
    r.capacity = std::stoull(f[6]);
    r.used = std::stoull(f[7]);
    r.unused = std::stoull(f[8]);
    r.label = f.size() > 9 ? f[9] : "";
    rows.push_back(r);
  }
  return rows;
}

// A number dump.exfat prints after name (in base, dump.exfat's own choice).
uint64_t DumpField(const std::string& dump, const std::string& name, int base = 10) {
  const size_t at = dump.find(name);
  if (at == std::string::npos) return UINT64_MAX;
  return std::strtoull(dump.c_str() + dump.find(':', at) + 1, nullptr, base);
}

class ExfatE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    for (const char* tool : {"sfdisk", "fsck.exfat", "dump.exfat", "blkid", "python3"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  std::vector<ExfatRow> List(const std::string& drive) {
    const testing::CliResult r = m_world.Run({drive}, {"list", "--json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    return ParseRows(r.out);
  }

  void Run(const std::string& drive, const std::vector<std::string>& args) {
    const testing::CliResult r = m_world.Run({drive}, args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    ASSERT_EQ(r.rc, 0) << joined << "\n" << r.err;
  }

  int FirstGap(const std::vector<ExfatRow>& rows) {
    for (const ExfatRow& r : rows) {
      if (r.free) return r.index;
    }
    return -1;
  }

  // The volume of row, copied out of the image, through the validators;
  // the listing's figures against dump.exfat's.
  void Validate(const std::string& image, const ExfatRow& row, int bps, uint64_t clusterBytes,
                int typeByte = 0x07) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.fileSystem, "exFAT");
    EXPECT_EQ(row.typeByte, typeByte);
    const std::string copy = m_world.dir.File("volume.img");
    ASSERT_TRUE(test::ExtractVolume(image, row.start, row.sectors, bps, copy));
    std::string out;
    EXPECT_EQ(test::RunToolMerged({test::FindTool("fsck.exfat"), "-n", copy}, &out), 0) << out;
    EXPECT_NE(out.find("clean"), std::string::npos) << out;
    EXPECT_EQ(test::RunToolMerged({test::FindTool("blkid"), "-p", copy}, &out), 0) << out;
    EXPECT_NE(out.find("TYPE=\"exfat\""), std::string::npos) << out;
    // The label's own bytes (blkid's export form escapes those beyond ASCII).
    EXPECT_EQ(test::RunToolMerged(
                  {test::FindTool("blkid"), "-p", "-s", "LABEL", "-o", "value", copy}, &out),
              0);
    EXPECT_EQ(out, row.label + "\n");
    ASSERT_EQ(test::RunToolMerged({test::FindTool("dump.exfat"), copy}, &out), 0) << out;
    EXPECT_EQ(DumpField(out, "Cluster size"), clusterBytes) << out;
    EXPECT_EQ(DumpField(out, "Sector Size Bits"), bps == 512 ? 9u : 12u) << out;
    EXPECT_EQ(DumpField(out, "Total Clusters") * clusterBytes, row.capacity) << out;
    EXPECT_EQ(DumpField(out, "Free Clusters") * clusterBytes, row.unused) << out;
    EXPECT_EQ(row.used + row.unused, row.capacity);
    unlink(copy.c_str());
  }

  CliWorld m_world;
};

// create --fs exFAT for a primary above 32 GiB (128 KiB clusters) and a
// logical with a label beyond ASCII, then format --fs exFAT over a FAT32
// volume with a chosen cluster size.
TEST_F(ExfatE2E, CreateAndFormatOn512ByteSectors) {
  const std::string img = m_world.Image("x.img", 40 * 1024);
  auto rows = List(img);
  int gap = FirstGap(rows);
  ASSERT_GE(gap, 0);
  Run(img, {"create", "1:" + std::to_string(gap), "--size-mb", "34000", "--type", "primary", "--fs",
            "exFAT", "--label", "Camera 64", "--letter", "none"});
  rows = List(img);
  gap = FirstGap(rows);
  ASSERT_GE(gap, 0);
  Run(img, {"create", "1:" + std::to_string(gap), "--size-mb", "2000", "--type", "logical", "--fs",
            "exFAT", "--label", "\xC3\x89t\xC3\xA9 2026", "--letter", "none"});
  rows = List(img);
  gap = FirstGap(rows);
  ASSERT_GE(gap, 0);
  Run(img, {"create", "1:" + std::to_string(gap), "--size-mb", "600", "--type", "logical", "--fs",
            "FAT32", "--label", "OLDFAT", "--letter", "none"});
  rows = List(img);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[2].fileSystem, "FAT32");
  Run(img, {"format", "1:" + std::to_string(rows[2].index), "--fs", "exFAT", "--label", "NOWEXFAT",
            "--cluster", "16K"});
  rows = List(img);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "Camera 64");
  EXPECT_EQ(rows[1].label, "\xC3\x89t\xC3\xA9 2026");
  EXPECT_EQ(rows[2].label, "NOWEXFAT");
  Validate(img, rows[0], 512, 128 * 1024);
  Validate(img, rows[1], 512, 32 * 1024);
  // A formatted partition keeps a type byte of the FAT and NTFS family
  // (readers go by the volume), here FAT32's.
  Validate(img, rows[2], 512, 16 * 1024, 0x0B);
  // The table sfdisk reads holds the created two with type 7.
  const auto dump = test::SfdiskDump(img);
  int sevens = 0;
  for (const auto& p : dump) sevens += p.type == 0x07 ? 1 : 0;
  EXPECT_EQ(sevens, 2);
}

TEST_F(ExfatE2E, CreateOn4096ByteSectors) {
  const std::string img = m_world.Image("y.img", 8 * 1024);
  const std::string drive = img + ",sector=4096";
  auto rows = List(drive);
  const int gap = FirstGap(rows);
  ASSERT_GE(gap, 0);
  Run(drive, {"create", "1:" + std::to_string(gap), "--size-mb", "5000", "--type", "primary",
              "--fs", "exFAT", "--label", "BIGSECTOR", "--letter", "none"});
  rows = List(drive);
  ASSERT_FALSE(rows.empty());
  Validate(img, rows[0], 4096, 32 * 1024);
}

// A loop device over one of this test's images with the given sector size,
// with no partitions but those the program gives it; detached (its
// partitions dropped first) when it goes.
class SectorLoop {
 public:
  SectorLoop(const std::string& image, int bytesPerSector) {
    std::string out;
    if (test::RunTool(
            {"losetup", "-f", "--show", "--sector-size", std::to_string(bytesPerSector), image}, "",
            &out) != 0)
      return;
    m_node = out.substr(0, out.find('\n'));
    m_fd = open(m_node.c_str(), O_RDONLY | O_CLOEXEC);
    // A detached loop device keeps the partitions it was given.
    if (m_fd < 0 || SyncKernelPartitions(m_fd, {}, nullptr) != 0) m_node.clear();
  }
  ~SectorLoop() {
    if (m_fd >= 0) {
      SyncKernelPartitions(m_fd, {}, nullptr);
      close(m_fd);
    }
    if (!m_node.empty()) test::RunTool({"losetup", "-d", m_node});
  }
  SectorLoop(const SectorLoop&) = delete;
  SectorLoop& operator=(const SectorLoop&) = delete;
  const std::string& node() const { return m_node; }

 private:
  std::string m_node;
  int m_fd = -1;
};

// Through a block device of 4096-byte sectors (the zeroing is the device's
// own then): a FAT32 volume created there is formatted to exFAT, and the
// image under the device holds a whole exFAT volume.
TEST_F(ExfatE2E, FormatThroughALoopDeviceOf4096ByteSectors) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  if (!test::HaveTool("losetup")) GTEST_SKIP() << "losetup is not installed";
  const std::string img = m_world.Image("l.img", 4 * 1024);
  SectorLoop loop(img, 4096);
  if (loop.node().empty()) GTEST_SKIP() << "no free loop device";
  auto rows = List(loop.node());
  const int gap = FirstGap(rows);
  ASSERT_GE(gap, 0);
  Run(loop.node(), {"create", "1:" + std::to_string(gap), "--size-mb", "3000", "--type", "primary",
                    "--fs", "FAT32", "--label", "WASFAT", "--letter", "none"});
  rows = List(loop.node());
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0].fileSystem, "FAT32");
  Run(loop.node(), {"format", "1:0", "--fs", "exFAT", "--label", "LOOPEXFAT"});
  rows = List(loop.node());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].label, "LOOPEXFAT");
  Validate(img, rows[0], 4096, 32 * 1024, 0x0B);
}

// A label exFAT cannot hold is refused before anything is written.
TEST_F(ExfatE2E, LabelOutsideTheRulesIsRefused) {
  const std::string img = m_world.Image("z.img", 256);
  const std::string before = test::ImageHead(img, 1 << 20);
  for (const char* label : {"a:b", "ABCDEFGHIJKL", "what?"}) {
    const testing::CliResult r =
        m_world.Run({img}, {"create", "1:0", "--size-mb", "100", "--type", "primary", "--fs",
                            "exFAT", "--label", label, "--letter", "none"});
    EXPECT_EQ(r.rc, 2) << label << "\n" << r.err;
    EXPECT_NE(r.err.find("an exFAT volume label"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::ImageHead(img, 1 << 20), before);
}

}  // namespace
}  // namespace zt
