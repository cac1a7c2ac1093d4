// End to end: formatting a partition gives its table entry the new file
// system's type byte when the entry's type is outside the FAT and NTFS
// family, and changes nothing else on the disk. sfdisk reads the entries,
// blkid the new file system, and a byte compare against a copy taken before
// shows which bytes changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;
using testing::ListedItem;

// One primary and one logical partition of 40 MiB each; the logical's EBR
// sits at the extended partition's first sector.
constexpr uint64_t kPrimaryStart = 2048;
constexpr uint64_t kExtendedStart = 83968;
constexpr uint64_t kLogicalStart = 86016;
constexpr uint64_t kPartSectors = 81920;
constexpr uint64_t kSmallSectors = 16384;  // 8 MiB: too small for FAT32

std::string TableScript(int primaryType, int logicalType, uint64_t logicalSectors) {
  char script[256];
  snprintf(script, sizeof(script),
           "label: dos\nstart=%llu, size=%llu, type=%x\nstart=%llu, type=5\n"
           "start=%llu, size=%llu, type=%x\n",
           static_cast<unsigned long long>(kPrimaryStart),
           static_cast<unsigned long long>(kPartSectors), primaryType,
           static_cast<unsigned long long>(kExtendedStart),
           static_cast<unsigned long long>(kLogicalStart),
           static_cast<unsigned long long>(logicalSectors), logicalType);
  return script;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The byte offsets outside sectors [skipFirst, skipFirst + skipCount) where
// a and b differ.
std::vector<uint64_t> DiffOutside(const std::vector<char>& a, const std::vector<char>& b,
                                  uint64_t skipFirst, uint64_t skipCount) {
  std::vector<uint64_t> at;
  const uint64_t from = skipFirst * 512;
  const uint64_t to = (skipFirst + skipCount) * 512;
  for (uint64_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (i >= from && i < to) continue;
    if (a[i] != b[i]) at.push_back(i);
  }
  if (a.size() != b.size()) at.push_back(std::min(a.size(), b.size()));
  return at;
}

// The type byte of the entry that describes the partition at start, in
// sfdisk's reading; -1 when sfdisk lists no such partition.
int SfdiskTypeAt(const std::string& image, uint64_t start) {
  for (const auto& p : test::SfdiskDump(image)) {
    if (p.start == start) return p.type;
  }
  return -1;
}

// blkid's name for the file system at sector start of image.
std::string BlkidTypeAt(const std::string& image, uint64_t start) {
  std::string out;
  test::RunTool(
      {"blkid", "-p", "-O", std::to_string(start * 512), "-s", "TYPE", "-o", "value", image}, "",
      &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct TypeCase {
  const char* name;
  bool logical;
  int typeBefore;
  const char* fileSystem;
  int typeAfter;
  const char* blkidType;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PartitionTypeFitE2E : public ::testing::TestWithParam<TypeCase> {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    for (const char* tool : {"sfdisk", "blkid", "python3"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  int IndexAt(const std::string& image, uint64_t start) {
    auto r = m_world.Run({image}, {"list", "--json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    bool ok = false;
    for (const ListedItem& i : testing::ParseListJson(r.out, &ok)) {
      if (!i.free && i.start == start) return i.index;
    }
    return -1;
  }

  CliWorld m_world;
};

TEST_P(PartitionTypeFitE2E, FormatSetsOnlyAForeignTypeByte) {
  const TypeCase& c = GetParam();
  const int other = 0x83;
  const std::string img =
      m_world.Image("disk.img", 96,
                    TableScript(c.logical ? other : c.typeBefore, c.logical ? c.typeBefore : other,
                                kPartSectors));
  const uint64_t start = c.logical ? kLogicalStart : kPrimaryStart;
  const uint64_t otherStart = c.logical ? kPrimaryStart : kLogicalStart;
  ASSERT_EQ(SfdiskTypeAt(img, start), c.typeBefore);
  const std::vector<char> before = ReadAll(img);

  const int index = IndexAt(img, start);
  ASSERT_GE(index, 0);
  auto r = m_world.Run({img}, {"format", "1:" + std::to_string(index), "--fs", c.fileSystem,
                               "--label", "FIT", "--cluster", "512Bytes"});
  ASSERT_EQ(r.rc, 0) << r.err;

  EXPECT_EQ(SfdiskTypeAt(img, start), c.typeAfter);
  EXPECT_EQ(SfdiskTypeAt(img, otherStart), other);
  EXPECT_EQ(BlkidTypeAt(img, start), c.blkidType);
  std::string verify;
  EXPECT_EQ(test::RunTool({"sfdisk", "-V", img}, "", &verify), 0) << verify;

  // Outside the formatted volume at most the entry's type byte changed.
  const std::vector<char> after = ReadAll(img);
  const uint64_t tableSector = c.logical ? kExtendedStart : 0;
  // sfdisk gave the entry the first slot of the MBR, or of the EBR.
  const uint64_t typeOffset = tableSector * 512 + 446 + 4;
  const std::vector<uint64_t> changed = DiffOutside(before, after, start, kPartSectors);
  if (c.typeAfter == c.typeBefore) {
    EXPECT_TRUE(changed.empty()) << "first changed byte " << changed.front();
  } else {
    EXPECT_EQ(changed, std::vector<uint64_t>{typeOffset});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartitionTypeFitE2E,
    ::testing::Values(TypeCase{"LinuxPrimaryToFat32", false, 0x83, "FAT32", 0x0C, "vfat"},
                      TypeCase{"SwapPrimaryToNtfs", false, 0x82, "NTFS", 0x07, "ntfs"},
                      TypeCase{"LinuxLogicalToNtfs", true, 0x83, "NTFS", 0x07, "ntfs"},
                      TypeCase{"SwapLogicalToFat32", true, 0x82, "FAT32", 0x0C, "vfat"},
                      TypeCase{"Fat16PrimaryStaysToFat32", false, 0x06, "FAT32", 0x06, "vfat"},
                      TypeCase{"NtfsLogicalStaysToFat32", true, 0x07, "FAT32", 0x07, "vfat"},
                      TypeCase{"Fat32PrimaryStaysToNtfs", false, 0x0B, "NTFS", 0x0B, "ntfs"},
                      TypeCase{"Fat12LogicalStaysToNtfs", true, 0x01, "NTFS", 0x01, "ntfs"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// A format that fails leaves the whole disk as it was, the foreign type
// byte included.
TEST(PartitionTypeFitFailureE2E, FailedFormatLeavesTheTypeByte) {
  CliWorld world;
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  for (const bool logical : {false, true}) {
    SCOPED_TRACE(logical ? "logical" : "primary");
    const std::string img =
        world.Image(logical ? "l.img" : "p.img", 96, TableScript(0x83, 0x83, kSmallSectors));
    if (!logical) {
      // The primary is the small one here.
      test::SfdiskWrite(img, "label: dos\nstart=2048, size=16384, type=83\n");
    }
    const uint64_t start = logical ? kLogicalStart : kPrimaryStart;
    const std::vector<char> before = ReadAll(img);
    auto list = world.Run({img}, {"list", "--json"});
    bool ok = false;
    int index = -1;
    for (const ListedItem& i : testing::ParseListJson(list.out, &ok)) {
      if (!i.free && i.start == start) index = i.index;
    }
    ASSERT_GE(index, 0) << list.out;
    auto r = world.Run({img}, {"format", "1:" + std::to_string(index), "--fs", "FAT32"});
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_EQ(SfdiskTypeAt(img, start), 0x83);
    const std::vector<char> after = ReadAll(img);
    EXPECT_TRUE(DiffOutside(before, after, start, kSmallSectors).empty());
  }
}

// A table that cannot be fully read gets no write at all: a partition it
// may still format (its own entry sound, nothing else claiming its sectors)
// keeps its foreign type byte.
TEST(PartitionTypeFitDamagedE2E, ADamagedTableKeepsTheTypeByte) {
  CliWorld world;
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  const std::string img = world.Image("d.img", 96, TableScript(0x83, 0x83, kPartSectors));
  {
    // The logical's EBR loses its boot signature.
    std::fstream f(img, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(kExtendedStart * 512 + 510));
    f.write("\0\0", 2);
  }
  const std::vector<char> before = ReadAll(img);
  auto list = world.Run({img}, {"list", "--json"});
  bool ok = false;
  int index = -1;
  for (const ListedItem& i : testing::ParseListJson(list.out, &ok)) {
    if (!i.free && i.start == kPrimaryStart) index = i.index;
  }
  ASSERT_GE(index, 0) << list.out;
  auto r = world.Run(
      {img}, {"format", "1:" + std::to_string(index), "--fs", "FAT32", "--cluster", "512Bytes"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(SfdiskTypeAt(img, kPrimaryStart), 0x83);
  EXPECT_TRUE(DiffOutside(before, ReadAll(img), kPrimaryStart, kPartSectors).empty());
}

}  // namespace
}  // namespace zt
