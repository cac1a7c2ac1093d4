// Disks whose partition table the reader cannot fully describe, each built
// byte by byte: they are listed with their problem, no free space overlaps
// what any entry claims, a create is refused before anything is written
// (the image stays byte for byte as it was), and a format is allowed only
// for a partition whose own entry is sound and meets nothing a damaged part
// of the table claims.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/byte_order.h"
#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

constexpr uint64_t kSectors = 131072;  // 64 MiB

struct Entry {
  uint8_t type;
  uint32_t start;  // as stored: absolute, or relative to the EBR / extended partition
  uint32_t count;
  uint8_t boot = 0;  // the boot indicator
};

// One table sector (MBR or EBR): the entries in slots 0.., then 55 AA.
struct TableSectorAt {
  uint64_t lba;
  std::vector<Entry> entries;
};

// A range the table claims for a partition that the reader drops: a mark
// is written inside it, and must be there unchanged after every command.
struct Mark {
  uint64_t lba;
};

struct DamageCase {
  const char* name;
  std::vector<TableSectorAt> sectors;
  uint64_t imageSectors;  // the image may be shorter than the table says
  Mark mark;              // inside what a dropped entry claims
  const char* problem;    // part of the first problem's text
  // Partitions (start, size) that sfdisk lists although the reader drops
  // them: the entries claim their sectors for other programs.
  std::vector<std::pair<uint64_t, uint64_t>> sfdiskSees = {};
};

const std::vector<DamageCase>& Cases() {
  // Every case keeps a sound NTFS-typed primary at 2048..22527 and leaves
  // unallocated space somewhere, so there is a gap to ask a create for.
  static const std::vector<DamageCase> cases = {
      {"logical past the end of its extended partition",
       {{0, {{0x07, 2048, 20480}, {0x0F, 30720, 20480}}}, {30720, {{0x0B, 2048, 40960}}}},
       kSectors,
       {60000},
       "lies outside the extended partition"},
      {"EBR link pointing outside the extended partition",
       {{0, {{0x07, 2048, 20480}, {0x0F, 30720, 20480}}},
        {30720, {{0x0B, 2048, 4096}, {0x05, 40960, 10240}}},
        {71680, {{0x07, 2048, 8000}}}},
       kSectors,
       {75000},
       "points outside the extended partition"},
      {"primary past the end of the disk",
       {{0, {{0x07, 2048, 20480}, {0x0B, 100000, 60000}}}},
       kSectors,
       {110000},
       "runs past the end of the disk"},
      {"truncated image: the last partition ends a few sectors short",
       {{0, {{0x07, 2048, 20480}, {0x0B, 61440, 69632}}}},
       kSectors - 5,
       {100000},
       "runs past the end of the disk"},
      {"second extended partition with its logicals",
       {{0, {{0x07, 2048, 20480}, {0x0F, 30720, 20480}, {0x05, 61440, 40960}}},
        {30720, {{0x0B, 2048, 8192}}},
        {61440, {{0x0B, 2048, 20000}}}},
       kSectors,
       {70000},
       "second extended partition"},
      {"overlapping primaries",
       {{0, {{0x07, 2048, 20480}, {0x0B, 20000, 30000}}}},
       kSectors,
       {45000},
       "overlaps sectors"},
      {"type-0 primary that still claims sectors",
       {{0, {{0x07, 2048, 20480}, {0x00, 40960, 20480}}}},
       kSectors,
       {50000},
       "MBR entry 2 has type 0x00 (empty) but claims sectors 40960-61439",
       {{40960, 20480}}},
      {"type-0 logical that still claims sectors",
       {{0, {{0x07, 2048, 20480}, {0x0F, 30720, 40960}}},
        {30720, {{0x00, 2048, 8192}, {0x05, 20480, 10240}}},
        {51200, {{0x0B, 2048, 4096}}}},
       kSectors,
       {35000},
       "EBR at sector 30720: entry 1 has type 0x00 (empty) but claims sectors 32768-40959",
       {{32768, 8192}, {53248, 4096}}},
  };
  return cases;
}

std::vector<uint8_t> TableSector(const std::vector<Entry>& entries) {
  std::vector<uint8_t> s(512, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = s.data() + 446 + 16 * i;
    e[0] = entries[i].boot;
    e[4] = entries[i].type;
    StoreLE32(e + 8, entries[i].start);
    StoreLE32(e + 12, entries[i].count);
  }
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

void WriteAt(const std::string& path, uint64_t lba, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(lba * 512)),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> MarkSector() {
  std::vector<uint8_t> s(512);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(0xA5 ^ i);
  return s;
}

// The disk's table problems, and every free item's first and last sector,
// from `list --json`.
struct Listed {
  bool trusted = true;
  std::vector<std::string> problems;
  std::vector<std::pair<uint64_t, uint64_t>> gaps;
  std::vector<int> gapIndexes;
  std::vector<std::pair<int, uint64_t>> partitions;  // index, start
};

Listed ParseListing(const std::string& json) {
  static const char* kScript =
      "import json,sys\n"
      "d=json.load(sys.stdin)['disks'][0]\n"
      "print('T', int(d['table_trusted']))\n"
      "for p in d['table_problems']: print('P', p)\n"
      "for i in d['items']:\n"
      "  if i['free']: print('G', i['index'], i['start'], i['start']+i['sectors']-1)\n"
      "  else: print('I', i['index'], i['start'])\n";
  std::string out;
  Listed l;
  EXPECT_EQ(test::RunTool({"python3", "-c", kScript}, json, &out), 0) << json;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line.substr(2));
    if (line[0] == 'T') l.trusted = line == "T 1";
    if (line[0] == 'P') l.problems.push_back(line.substr(2));
    if (line[0] == 'G') {
      int index = 0;
      uint64_t first = 0, last = 0;
      f >> index >> first >> last;
      l.gapIndexes.push_back(index);
      l.gaps.emplace_back(first, last);
    }
    if (line[0] == 'I') {
      int index = 0;
      uint64_t start = 0;
      f >> index >> start;
      l.partitions.emplace_back(index, start);
    }
  }
  return l;
}

class DamagedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
  }

  std::string Build(const DamageCase& c) {
    std::string path = m_world.dir.File("damaged.img");
    unlink(path.c_str());
    EXPECT_TRUE(test::MakeSparseFile(path, c.imageSectors * 512));
    for (const TableSectorAt& t : c.sectors) WriteAt(path, t.lba, TableSector(t.entries));
    WriteAt(path, c.mark.lba, MarkSector());
    return path;
  }

  CliWorld m_world;
};

TEST_F(DamagedTable, IsListedWithItsProblemAndGetsNoTable) {
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string img = Build(c);
    const std::string before = ReadAll(img);

    auto list = m_world.Run({img}, {"list", "--json"});
    ASSERT_EQ(list.rc, 0) << list.err;
    const Listed l = ParseListing(list.out);
    EXPECT_FALSE(l.trusted);
    ASSERT_FALSE(l.problems.empty());
    EXPECT_NE(l.problems.front().find(c.problem), std::string::npos) << l.problems.front();
    // No free item reaches the sectors a dropped entry claims.
    for (const auto& [first, last] : l.gaps) {
      EXPECT_FALSE(first <= c.mark.lba && c.mark.lba <= last) << first << "-" << last;
    }
    auto text = m_world.Run({img}, {"list"});
    EXPECT_NE(text.out.find("Damaged partition table, no partition is created here: " +
                            l.problems.front()),
              std::string::npos)
        << text.out;

    // A create in any gap is refused before anything is written.
    ASSERT_FALSE(l.gapIndexes.empty());
    for (int gap : l.gapIndexes) {
      auto r = m_world.Run({img}, {"create", "1:" + std::to_string(gap), "--size-mb", "8", "--type",
                                   "primary", "--fs", "NTFS", "--letter", "none"});
      // Refused before the options are weighed against the gap.
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.err, "Create Partition: disk 1 (" + img +
                           "): the partition table is damaged, so no table is written to this "
                           "disk: " +
                           l.problems.front() + "; nothing was written\n");
    }
    EXPECT_TRUE(ReadAll(img) == before) << "the image changed";
  }
}

// The decision for formats on a damaged disk: a partition whose own entry
// is sound and overlaps nothing may be formatted (only its own sectors are
// written; the table and every dropped partition's bytes stay); one that a
// dropped entry overlaps is refused untouched.
TEST_F(DamagedTable, FormatOnlyWhatNothingElseClaims) {
  if (test::RunTool({"mkntfs", "--version"}) > 1) GTEST_SKIP() << "mkntfs missing";
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string img = Build(c);
    const std::string before = ReadAll(img);
    const bool overlapped = std::string(c.name) == "overlapping primaries";
    auto r = m_world.Run({img}, {"format", "1:0", "--fs", "NTFS", "--label", "SOUND"});
    const std::string after = ReadAll(img);
    ASSERT_EQ(after.size(), before.size());
    if (overlapped) {
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.err,
                "Format Partition: disk 1 (" + img +
                    "): sectors of this partition are also claimed by a damaged part of "
                    "the partition table, so it is not formatted: " +
                    ParseListing(m_world.Run({img}, {"list", "--json"}).out).problems.front() +
                    "\n");
      EXPECT_TRUE(after == before) << "the image changed";
      continue;
    }
    EXPECT_EQ(r.rc, 0) << r.err;
    // Only sectors 2048..22527 may differ.
    const size_t from = 2048 * 512, to = 22528 * 512;
    EXPECT_TRUE(after.compare(0, from, before, 0, from) == 0) << "bytes before the partition";
    EXPECT_TRUE(after.compare(to, std::string::npos, before, to, std::string::npos) == 0)
        << "bytes after the partition";
    EXPECT_TRUE(after.compare(from, to - from, before, from, to - from) != 0) << "not formatted";
    std::string report;
    if (test::HaveNtfsTools()) {
      ASSERT_TRUE(test::ExtractVolume(img, 2048, 20480, 512, m_world.dir.File("vol.img")));
      EXPECT_EQ(test::CheckNtfs(m_world.dir.File("vol.img"), &report), 0) << report;
    }
  }
}

// Entries of type 0 that still have a length are partitions for other
// programs: sfdisk and libblkid list them where the entry says. They are never offered
// as free space and never written over.
TEST_F(DamagedTable, EmptyTypeEntriesAreClaimsOtherProgramsSee) {
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  for (const DamageCase& c : Cases()) {
    if (c.sfdiskSees.empty()) continue;
    SCOPED_TRACE(c.name);
    const std::string img = Build(c);
    const std::string before = ReadAll(img);
    std::vector<test::ToolPartition> seen;
    ASSERT_TRUE(test::SfdiskDump(img, &seen));
    for (const std::pair<uint64_t, uint64_t>& claim : c.sfdiskSees) {
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                              [&](const test::ToolPartition& p) {
                                return p.start == claim.first && p.size == claim.second;
                              }))
          << "sfdisk lists no partition at " << claim.first;
    }
    // libblkid, through partx, reads the same partitions.
    if (test::HaveTool("partx")) {
      std::string partx;
      ASSERT_EQ(
          test::RunTool({test::FindTool("partx"), "-g", "-o", "START,SECTORS", img}, "", &partx),
          0);
      for (const auto& [start, size] : c.sfdiskSees) {
        std::istringstream rows(partx);
        bool seen = false;
        for (uint64_t first = 0, count = 0; rows >> first >> count;)
          seen = seen || (first == start && count == size);
        EXPECT_TRUE(seen) << "partx lists no partition at " << start << ":\n" << partx;
      }
    }
    const Listed l = ParseListing(m_world.Run({img}, {"list", "--json"}).out);
    for (const auto& [first, last] : l.gaps) {
      for (const auto& [start, size] : c.sfdiskSees)
        EXPECT_TRUE(last < start || first >= start + size) << first << "-" << last;
    }
    for (int gap : l.gapIndexes) {
      auto r = m_world.Run({img}, {"create", "1:" + std::to_string(gap), "--size-mb", "2", "--type",
                                   "logical", "--fs", "FAT32", "--letter", "none"});
      EXPECT_EQ(r.rc, 1) << r.err;
    }
    EXPECT_TRUE(ReadAll(img) == before) << "the image changed";
  }
}

// A boot indicator other than 0x00 and 0x80 in any MBR slot: sector 0 is not
// a partition table (libblkid finds none either). Nothing of the disk is
// listed as a partition or as free, and no create or format touches it.
TEST_F(DamagedTable, OddBootIndicatorMeansNoPartitionTable) {
  struct OddCase {
    const char* name;
    std::vector<Entry> entries;
    const char* problem;
  };
  const std::vector<OddCase> cases = {
      {"on a used slot",
       {{0x07, 2048, 20480}, {0x0B, 40960, 20480, 0x12}},
       "MBR entry 2 has boot indicator 0x12 (only 0x00 and 0x80 are valid): sector 0 is not a "
       "partition table"},
      {"on an empty slot",
       {{0x07, 2048, 20480}, {0, 0, 0}, {0, 0, 0, 0x01}},
       "MBR entry 3 has boot indicator 0x01"},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DamageCase built{c.name, {{0, c.entries}}, kSectors, {10000}, c.problem};
    const std::string img = Build(built);
    const std::string before = ReadAll(img);
    if (test::HaveTool("blkid")) {
      std::string pttype;
      test::RunTool({test::FindTool("blkid"), "-p", "-o", "value", "-s", "PTTYPE", img}, "",
                    &pttype);
      EXPECT_EQ(pttype, "") << "libblkid reads a partition table";
    }
    auto list = m_world.Run({img}, {"list", "--json"});
    ASSERT_EQ(list.rc, 0) << list.err;
    const Listed l = ParseListing(list.out);
    EXPECT_FALSE(l.trusted);
    ASSERT_FALSE(l.problems.empty());
    EXPECT_NE(l.problems.front().find(c.problem), std::string::npos) << l.problems.front();
    EXPECT_TRUE(l.gaps.empty());
    EXPECT_TRUE(l.partitions.empty());
    auto text = m_world.Run({img}, {"list"});
    EXPECT_NE(text.out.find("Damaged partition table, no partition is created here: " +
                            l.problems.front()),
              std::string::npos)
        << text.out;
    auto create = m_world.Run({img}, {"create", "1:0", "--size-mb", "8", "--type", "primary",
                                      "--fs", "FAT32", "--letter", "none"});
    EXPECT_NE(create.rc, 0);
    auto format = m_world.Run({img}, {"format", "1:0", "--fs", "FAT32"});
    EXPECT_NE(format.rc, 0);
    EXPECT_TRUE(ReadAll(img) == before) << "the image changed";
  }
}

// A GPT on a removable medium: the medium is listed, but its protective
// entry is no partition to format and the GPT is never written.
TEST_F(DamagedTable, RemovableGptMediumIsNeverWritten) {
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  const std::string img = m_world.Image("gpt.img", 64, "label: gpt\nstart=2048, size=40960\n");
  const std::string before = ReadAll(img);
  const std::string drive = img + ",removable";
  const Listed l = ParseListing(m_world.Run({drive}, {"list", "--json"}).out);
  EXPECT_FALSE(l.trusted);
  ASSERT_FALSE(l.problems.empty());
  EXPECT_NE(l.problems.front().find("the disk holds a GPT"), std::string::npos)
      << l.problems.front();
  EXPECT_TRUE(l.gaps.empty());
  EXPECT_TRUE(l.partitions.empty());
  EXPECT_NE(m_world.Run({drive}, {"format", "1:0", "--fs", "FAT32"}).rc, 0);
  EXPECT_NE(m_world
                .Run({drive}, {"create", "1:0", "--size-mb", "8", "--type", "primary", "--fs",
                               "FAT32", "--letter", "none"})
                .rc,
            0);
  EXPECT_TRUE(ReadAll(img) == before) << "the image changed";
}

}  // namespace
}  // namespace zt
