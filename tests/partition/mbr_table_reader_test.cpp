// The table reader on hand-built tables, sound and damaged: what it lists,
// what it reports, and that it never writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/layout/mbr_layout.h"
#include "disk/mbr_table_reader.h"
#include "tests/partition/test_support.h"
#include "tests/support/case_name.h"

namespace zt {
namespace {

using test::MemoryDisk;
using test::RawEntry;
using test::TableSector;

}  // namespace
}  // namespace zt

namespace zt::test {

// One sector to lay on the disk before the reader runs. The table tests turn the entries into
// sector bytes with TableSector and poke them at lba.
struct Sector {
  // Absolute on the disk, even for an EBR: a link of 10000 inside the extended partition at 1000
  // needs its EBR here at 11000.
  uint64_t lba;
  // In slot order, each as boot indicator, type, start, count. The starts are the raw on-disk
  // values: absolute in sector 0, but in an EBR the logical counts from that EBR and the link from
  // the start of the extended partition.
  std::vector<RawEntry> entries;
  // When false, ReaderTable clears bytes 510 and 511 after building the sector. The default lets a
  // case leave it out.
  bool signature = true;
};

}  // namespace zt::test

namespace zt {
namespace {

using test::Sector;

// One partition the reader must list. Records are compared with these index by index, so their
// order matters: primaries first, then logicals along the chain.
struct Expect {
  // A primary keeps the number of its slot, so an empty slot 2 leaves 1 and 3. Logicals count from
  // 5 however few primaries there are.
  int number;
  // Absolute first sector: a logical that starts 63 sectors into the EBR at 11000 is expected at
  // 11063.
  uint64_t start;
  uint64_t count;
  // Distance from the table sector that holds the entry. For a primary that is sector 0, so it
  // equals start; for the logical at 11063 it is 63.
  uint64_t hidden;
  uint8_t type;
  int primary;
};

// One disk and what the reader must make of it. An empty expect list still requires a return value
// of 0, since a damaged table is reported, not treated as a failed read.
struct ReaderCase {
  // Shown in failure traces and also turned into the test's name, so it must stay distinct from
  // the other names after that conversion.
  const char* name;
  // Serves both as the size of the memory disk and as the sector count passed to the reader, so
  // the two agree in these cases.
  uint64_t totalSectors;
  std::vector<Sector> sectors;  // sector 0 first
  std::vector<Expect> expect;
  const char* problem;  // substring of one problem line; null: none expected
};

// Extended partition at 1000..99999, EBRs linked relative to 1000.
const std::vector<ReaderCase>& Cases() {
  // The loop case shows how links resolve: the second EBR, at 11000, links to 0, and 1000 + 0 is
  // the first EBR again, so both logicals are kept and the loop is reported. Numbering depends on
  // what a dropped slot claimed: an all-zero first entry uses up no number, so the next logical is
  // 5, while a type-0 entry that claims sectors does, so the next one is 6. An odd boot indicator
  // or a type of 0xEE or 0x42 voids the whole table, valid neighbours included.
  static const std::vector<ReaderCase> cases = {
      {"primaries in slot order",
       200000,
       {{0, {{0x80, 0x07, 2048, 4096}, {0, 0, 0, 0}, {0, 0x83, 8192, 1000}}}},
       {{1, 2048, 4096, 2048, 0x07, 1}, {3, 8192, 1000, 8192, 0x83, 1}},
       nullptr},
      {"logicals numbered from 5 in chain order",
       200000,
       {{0, {{0, 0x07, 63, 900}, {0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 20063}}},
        {11000, {{0, 0x83, 63, 20000}}}},
       {{1, 63, 900, 63, 0x07, 1}, {5, 1063, 5000, 63, 0x0B, 0}, {6, 11063, 20000, 63, 0x83, 0}},
       nullptr},
      {"chain that loops back to the first EBR",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 20063}}},
        {11000, {{0, 0x07, 63, 2000}, {0, 0x05, 0, 100}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}, {6, 11063, 2000, 63, 0x07, 0}},
       "(a loop)"},
      {"EBR that links to itself",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 0, 5063}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "(a loop)"},
      {"link outside the extended partition",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 150000, 1000}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "EBR at sector 1000 points outside the extended partition"},
      {"link outside the disk",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 0xFFFFF000u, 1000}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "points outside the extended partition"},
      {"logical outside the extended partition",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 100}}},
        {11000, {{0, 0x07, 63, 150000}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "lies outside the extended partition"},
      {"overlapping primaries keep the first",
       200000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0B, 8000, 10000}, {0, 0x83, 20000, 100}}}},
       {{1, 2048, 10000, 2048, 0x07, 1}, {3, 20000, 100, 20000, 0x83, 1}},
       "MBR entry 2 (sectors 8000-17999) overlaps sectors 2048-12047"},
      {"first EBR inside a primary",
       200000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0F, 5000, 90000}}}, {5000, {{0, 0x0B, 63, 5000}}}},
       {{1, 2048, 10000, 2048, 0x07, 1}},
       "first EBR at sector 5000 lies inside another partition"},
      {"logical overlapping a primary",
       200000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0F, 20000, 70000}, {0, 0x83, 30000, 1000}}},
        {20000, {{0, 0x0B, 63, 20000}, {0, 0x05, 25000, 1000}}},
        {45000, {{0, 0x07, 63, 900}}}},
       {{1, 2048, 10000, 2048, 0x07, 1},
        {3, 30000, 1000, 30000, 0x83, 1},
        {5, 45063, 900, 63, 0x07, 0}},
       "(sectors 20063-40062) overlaps sectors 30000-30999"},
      {"zero-length entry",
       200000,
       {{0, {{0, 0x07, 2048, 0}, {0, 0x0B, 4096, 100}}}},
       {{2, 4096, 100, 4096, 0x0B, 1}},
       "MBR entry 1 (type 0x07) has zero length"},
      {"entry past the end of the disk",
       100000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0B, 90000, 20000}}}},
       {{1, 2048, 10000, 2048, 0x07, 1}},
       "MBR entry 2 (sectors 90000-109999) runs past the end of the disk"},
      {"entry over sector 0", 100000, {{0, {{0, 0x0C, 0, 100000}}}}, {}, "starts at sector 0"},
      {"no boot signature",
       100000,
       {{0, {{0, 0x07, 2048, 10000}}, false}},
       {},
       "no boot signature"},
      {"EBR without boot signature cuts the chain",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 100}}},
        {11000, {{0, 0x07, 63, 100}}, false}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "EBR at sector 11000 has no boot signature"},
      {"empty first EBR still links on",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0, 0, 0}, {0, 0x05, 10000, 100}}},
        {11000, {{0, 0x07, 63, 100}}}},
       {{5, 11063, 100, 63, 0x07, 0}},
       nullptr},
      {"type-0 primary that claims sectors",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0, 0x00, 10000, 5000}, {0, 0x0B, 20000, 100}}}},
       {{1, 2048, 4096, 2048, 0x07, 1}, {3, 20000, 100, 20000, 0x0B, 1}},
       "MBR entry 2 has type 0x00 (empty) but claims sectors 10000-14999"},
      {"type-0 primary with a start but no length claims nothing",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0, 0x00, 10000, 0}}}},
       {{1, 2048, 4096, 2048, 0x07, 1}},
       nullptr},
      {"type-0 logical: the logicals after it keep the numbers other readers give them",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x00, 63, 5000}, {0, 0x05, 10000, 3000}}},
        {11000, {{0, 0x0B, 63, 2000}}}},
       {{6, 11063, 2000, 63, 0x0B, 0}},
       "EBR at sector 1000: entry 1 has type 0x00 (empty) but claims sectors 1063-6062"},
      {"boot indicator 0x12 on a used entry: no table",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0x12, 0x0B, 10000, 5000}}}},
       {},
       "MBR entry 2 has boot indicator 0x12 (only 0x00 and 0x80 are valid): sector 0 is not a "
       "partition table"},
      {"boot indicator 0x01 on an empty slot: no table",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0, 0, 0, 0}, {0x01, 0, 0, 0}}}},
       {},
       "MBR entry 3 has boot indicator 0x01"},
      {"protective GPT entry: the table lies elsewhere",
       200000,
       {{0, {{0, 0xEE, 1, 199999}}}},
       {},
       "MBR entry 1 has type 0xEE: the disk holds a GPT, not an MBR partition table"},
      {"hybrid MBR: a GPT entry beside a real one",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0, 0xEE, 1, 2047}}}},
       {},
       "MBR entry 2 has type 0xEE"},
      {"dynamic disk entry",
       200000,
       {{0, {{0, 0x42, 63, 199000}}}},
       {},
       "MBR entry 1 has type 0x42: the disk holds a dynamic disk's table"},
      {"extended partition past the end of the disk",
       50000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 60000}}},
        {11000, {{0, 0x07, 63, 50000}}}},
       {{5, 1063, 5000, 63, 0x0B, 0}},
       "extended partition (MBR entry 1, sectors 1000-99999) runs past the end of the disk"},
  };
  return cases;
}

// The parameter is an index into Cases(), not the case itself, so the generator and the naming
// function need no more than a number.
class ReaderTable : public testing::TestWithParam<size_t> {};

// Builds the disk of one case, reads it, and checks three things in turn: the disk is untouched,
// the records match exactly, and the problem text fits.
TEST_P(ReaderTable, ListsWhatCanBeTrustedAndReportsTheRest) {
  const ReaderCase& c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  MemoryDisk disk(c.totalSectors, 512);
  for (const Sector& s : c.sectors) {
    std::vector<uint8_t> bytes = TableSector(s.entries);
    // These two bytes hold the boot signature that marks a sector as a table. Clearing them leaves
    // the entries intact, so the signature alone decides the result.
    if (!s.signature) bytes[510] = bytes[511] = 0;
    disk.Poke(s.lba, bytes);
  }
  // Must come after the last Poke, so that a later difference can only come from the reader.
  const uint64_t before = disk.Checksum();
  std::vector<PartitionLayoutRecord> records;
  std::vector<std::string> problems;
  // Success is expected even for damaged tables; damage shows in the problems and in what is
  // missing from the records.
  ASSERT_EQ(ReadMbrLayout(disk, 512, c.totalSectors, records, &problems), 0);
  // The checksum alone would miss a write that puts back the same bytes; the call count catches
  // that one.
  EXPECT_EQ(disk.WriteCalls(), 0);
  EXPECT_EQ(disk.Checksum(), before);

  // Must stop the test on a mismatch, because the loop below indexes expect by the position in
  // records.
  ASSERT_EQ(records.size(), c.expect.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].partitionNumber, c.expect[i].number) << i;
    EXPECT_EQ(records[i].startSector, c.expect[i].start) << i;
    EXPECT_EQ(records[i].sectorCount, c.expect[i].count) << i;
    EXPECT_EQ(records[i].hiddenSectors, c.expect[i].hidden) << i;
    EXPECT_EQ(records[i].partitionType, c.expect[i].type) << i;
    EXPECT_EQ(records[i].primary, c.expect[i].primary) << i;
    // A fixed check rather than a field of Expect: the reader lists partitions and must not add
    // records for the gaps between them.
    EXPECT_EQ(records[i].free, 0);
  }
  // Joined so that the search covers all reports at once and a failure prints the whole list.
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  if (c.problem == nullptr) {
    EXPECT_TRUE(problems.empty()) << all;
  } else {
    // Looser than the null case: one match is enough, and further problem lines do not fail the
    // test.
    EXPECT_NE(all.find(c.problem), std::string::npos) << all;
  }
}

// The range is half-open, so it ends at the last valid index and new cases are picked up without a
// change here.
INSTANTIATE_TEST_SUITE_P(Tables, ReaderTable, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // The case names hold spaces and punctuation, which googletest does not
                           // accept in a test name.
                           return test::CaseName(Cases()[info.param].name);
                         });

// 0x80 must give active 1 and 0x00 must give 0. Passing null for the problems also shows that a
// caller may decline the reports.
TEST(MbrTableReader, ActiveFlagComesFromTheBootIndicator) {
  MemoryDisk disk(100000, 512);
  disk.Poke(0, TableSector({{0x80, 0x07, 2048, 100}, {0x00, 0x0B, 4096, 100}}));
  std::vector<PartitionLayoutRecord> r;
  ASSERT_EQ(ReadMbrLayout(disk, 512, 100000, r, nullptr), 0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].active, 1);
  EXPECT_EQ(r[1].active, 0);
}

TEST(MbrTableReader, TruncatedImageCutsTheChainAtTheUnreadableEbr) {
  // The table claims more disk than the image holds: the EBR lies beyond the
  // last readable sector, so the chain ends there with a report.
  MemoryDisk disk(20000, 512);
  disk.Poke(0, TableSector({{0, 0x07, 63, 900}, {0, 0x0F, 1000, 18000}}));
  // The link resolves to 1000 + 15000 = 16000. That is inside the extended partition (1000-18999)
  // and below the claimed 20000 sectors, so range checks let it through and the read itself has to
  // fail.
  disk.Poke(1000, TableSector({{0, 0x0B, 63, 5000}, {0, 0x05, 15000, 100}}));
  // The disk says 20000 sectors, but reads beyond 12000 fail.
  MemoryDisk shorter(12000, 512);
  // Only the two sectors that hold tables are carried over; the rest of the image plays no part.
  shorter.Poke(0, disk.Peek(0));
  shorter.Poke(1000, disk.Peek(1000));
  std::vector<PartitionLayoutRecord> r;
  std::vector<std::string> problems;
  // The count is deliberately larger than the 12000 sectors of the device. With 12000 here, the
  // link would already be out of range and the read failure would not be reached.
  ASSERT_EQ(ReadMbrLayout(shorter, 512, 20000, r, &problems), 0);
  // The primary and the logical of the first EBR, both found before the chain broke, must survive
  // the cut.
  ASSERT_EQ(r.size(), 2u);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.back().find("EBR at sector 16000 cannot be read"), std::string::npos)
      << problems.back();
}

// Sector 0 is the one read whose failure makes the call itself fail: without it there is nothing
// to list, whereas an unreadable EBR merely ends the chain.
TEST(MbrTableReader, UnreadableSectorZeroIsAnError) {
  MemoryDisk disk(0, 512);
  std::vector<PartitionLayoutRecord> r;
  EXPECT_NE(ReadMbrLayout(disk, 512, 0, r, nullptr), 0);
  EXPECT_TRUE(r.empty());
}

// Builds a sound chain of 70 logicals, so nothing but the reader's own limit can end it early.
TEST(MbrTableReader, StopsAfterSixtyTwoLogicals) {
  const uint64_t total = 1000000;
  MemoryDisk disk(total, 512);
  disk.Poke(0, TableSector({{0, 0x0F, 2048, 900000}}));
  for (int k = 0; k < 70; ++k) {
    // EBRs sit 1000 sectors apart, each with a logical at offsets 63 to 962, so none overlap. The
    // last one, at 2048 + 69000 = 71048, is well within the extended partition.
    const uint32_t ebr = 2048 + 1000 * k;
    std::vector<RawEntry> e = {{0, 0x83, 63, 900}};
    // Links count from the extended partition at 2048, not from the current EBR, hence 1000 * (k +
    // 1). The last EBR gets no link and would end the chain normally.
    if (k + 1 < 70) e.push_back({0, 0x05, static_cast<uint32_t>(1000 * (k + 1)), 1000});
    disk.Poke(ebr, TableSector(e));
  }
  std::vector<PartitionLayoutRecord> r;
  std::vector<std::string> problems;
  ASSERT_EQ(ReadMbrLayout(disk, 512, total, r, &problems), 0);
  ASSERT_EQ(r.size(), 62u);
  // 62 logicals numbered from 5 end at 5 + 61 = 66.
  EXPECT_EQ(r.back().partitionNumber, 66);
  // The limit is reported once, not once for each of the 8 logicals left out.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("more than 62 logical partitions"), std::string::npos);
}

// The signature and both entries would pass as a table, so the reader has to recognise the file
// system's fields at the front of the sector.
TEST(MbrTableReader, VolumeBootSectorIsNotATable) {
  // A FAT32 boot sector whose boot code happens to look like entries.
  std::vector<uint8_t> s = TableSector({{0, 0x0C, 1, 5000}, {0, 0x07, 6000, 100}});
  const uint8_t jump[3] = {0xEB, 0x58, 0x90};
  std::memcpy(s.data(), jump, 3);
  std::memcpy(s.data() + 3, "mkfs.fat", 8);
  // The sector size is little-endian across bytes 11 and 12: 0x00, 0x02 is 0x0200, or 512.
  s[11] = 0x00;
  s[12] = 0x02;  // 512 bytes per sector
  s[13] = 8;     // sectors per cluster
  s[14] = 32;    // reserved sectors
  s[16] = 2;     // FATs
  // Still below offset 446, where the partition entries begin, so the fake entries stay intact.
  std::memcpy(s.data() + 82, "FAT32   ", 8);
  MemoryDisk disk(100000, 512);
  disk.Poke(0, s);
  std::vector<PartitionLayoutRecord> r;
  std::vector<std::string> problems;
  ASSERT_EQ(ReadMbrLayout(disk, 512, 100000, r, &problems), 0);
  EXPECT_TRUE(r.empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("volume boot sector"), std::string::npos);
}

// Sector numbers count 4096-byte units here, while the entries and the signature keep their
// offsets from the 512-byte layout. The logical is expected at 2000 + 8 = 2008.
TEST(MbrTableReader, FourKibSectorsKeepTheTableInTheFirst512Bytes) {
  MemoryDisk disk(100000, 4096);
  std::vector<uint8_t> s = TableSector({{0, 0x07, 256, 1000}, {0, 0x0F, 2000, 5000}}, 4096);
  disk.Poke(0, s);
  disk.Poke(2000, TableSector({{0, 0x0B, 8, 100}}, 4096));
  std::vector<PartitionLayoutRecord> r;
  ASSERT_EQ(ReadMbrLayout(disk, 4096, 100000, r, nullptr), 0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].startSector, 2008u);
  EXPECT_EQ(r[1].hiddenSectors, 8u);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// Repeats the boot sector check on sectors written by the real formatting tools, whose fields and
// boot code differ from the hand-made one.
TEST(MbrTableReader, BootSectorsOfRealFileSystemsAreNotTables) {
  // argv lacks the image path, which the loop appends. FAT32 asks for one sector per cluster
  // because a 64 MiB volume with larger clusters would have few clusters for that format.
  struct Case {
    const char* name;
    std::vector<std::string> argv;
  } cases[] = {
      {"FAT12", {"mkfs.fat", "-F", "12"}},
      {"FAT16", {"mkfs.fat", "-F", "16"}},
      {"FAT32", {"mkfs.fat", "-F", "32", "-s", "1"}},
      {"FAT32 with a fake MBR entry", {"mkfs.fat", "-F", "32", "-s", "1", "--mbr=y"}},
      {"NTFS", {"mkntfs", "-Q", "-F", "-q", "-s", "512"}},
      // Last: a missing tool skips the rest.
      {"exFAT", {"mkfs.exfat"}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GTEST_SKIP returns from the whole test, not just from this round of the loop, so the order
    // of the cases decides how much still runs.
    if (!test::HaveTool(c.argv[0])) GTEST_SKIP() << c.argv[0] << " is not installed";
    const std::string image = dir.File("vbr.img");
    test::MakeSparseFile(image, 64ull << 20);
    std::vector<std::string> argv = c.argv;
    argv.push_back(image);
    std::string out;
    ASSERT_EQ(test::RunTool(argv, "", &out), 0);
    test::ImageDevice disk(image);
    std::vector<PartitionLayoutRecord> r;
    std::vector<std::string> problems;
    // 131072 is the image size in sectors: 64 MiB / 512.
    ASSERT_EQ(ReadMbrLayout(disk, 512, 131072, r, &problems), 0);
    EXPECT_TRUE(r.empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("volume boot sector"), std::string::npos);
  }
}

// The opposite check: a table written by a real partitioning tool must not be rejected as a boot
// sector, and must raise no report at all.
TEST(MbrTableReader, SfdiskTableIsNotMistakenForABootSector) {
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  test::TempDir dir;
  const std::string image = dir.File("mbr.img");
  test::MakeSparseFile(image, 64ull << 20);
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=4096, type=b\n"));
  test::ImageDevice disk(image);
  std::vector<PartitionLayoutRecord> r;
  std::vector<std::string> problems;
  ASSERT_EQ(ReadMbrLayout(disk, 512, 131072, r, &problems), 0);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// Checks the spans that ReadMbrLayoutChecked hands back for entries it dropped, which tell a
// caller where data may lie that the records do not show.
TEST(MbrTableReader, DroppedEntriesAreReportedAsUntrustedSectors) {
  struct Case {
    const char* name;
    uint64_t total;
    std::vector<test::Sector> sectors;
    // Both ends are inclusive, and the order is part of the expectation.
    std::vector<SectorSpan> untrusted;
  };
  // Spans are clipped to the disk: 20000 sectors from 90000 would end at 109999, but a disk of
  // 100000 gives 99999. A fault inside the chain distrusts the whole extended partition, after the
  // span of the faulty entry if it has one. A logical at 1000 + 63 with 150000 sectors thus gives
  // 1063-151062, then 1000-99999. A loop adds no span of its own, since its link leads back to an
  // EBR already read.
  const std::vector<Case> cases = {
      {"sound table", 200000, {{0, {{0, 0x07, 2048, 4096}}}}, {}},
      {"primary past the end of the disk",
       100000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0B, 90000, 20000}}}},
       {{90000, 99999}}},
      {"overlapping primary",
       200000,
       {{0, {{0, 0x07, 2048, 10000}, {0, 0x0B, 8000, 10000}}}},
       {{8000, 17999}}},
      {"looping chain: the whole extended partition",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}},
        {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 10000, 100}}},
        {11000, {{0, 0x07, 63, 100}, {0, 0x05, 0, 100}}}},
       {{1000, 99999}}},
      {"dropped logical: its own sectors and the whole extended partition",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 150000}}}},
       {{1063, 151062}, {1000, 99999}}},
      {"logical past the end of the disk: clipped to the disk",
       120000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 150000}}}},
       {{1063, 119999}, {1000, 99999}}},
      {"link outside the extended partition: what the link claims",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 5000}, {0, 0x05, 120000, 30000}}}},
       {{121000, 150999}, {1000, 99999}}},
      {"zero-length entry claims nothing",
       200000,
       {{0, {{0, 0x07, 2048, 0}, {0, 0x0B, 4096, 100}}}},
       {}},
      {"type-0 primary: the sectors it claims",
       200000,
       {{0, {{0, 0x07, 2048, 4096}, {0, 0x00, 10000, 5000}}}},
       {{10000, 14999}}},
      {"type-0 logical: its own sectors and the whole extended partition",
       200000,
       {{0, {{0, 0x0F, 1000, 99000}}}, {1000, {{0, 0x0B, 63, 5000}, {0, 0x00, 6000, 2000}}}},
       {{7000, 8999}, {1000, 99999}}},
      {"odd boot indicator: the whole disk",
       200000,
       {{0, {{0x7F, 0x07, 2048, 4096}}}},
       {{0, 199999}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::MemoryDisk disk(c.total, 512);
    // The signature flag is not consulted here, so a case that sets it to false would have no
    // effect in this test.
    for (const test::Sector& s : c.sectors) disk.Poke(s.lba, test::TableSector(s.entries));
    std::vector<PartitionLayoutRecord> records;
    std::vector<SectorSpan> spans;
    ASSERT_EQ(ReadMbrLayoutChecked(disk, 512, c.total, records, nullptr, &spans), 0);
    // Stops on a mismatch because the loop indexes both lists. For a sound table it also proves
    // that no span is returned.
    ASSERT_EQ(spans.size(), c.untrusted.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].first, c.untrusted[i].first) << i;
      EXPECT_EQ(spans[i].last, c.untrusted[i].last) << i;
    }
  }
}

}  // namespace
}  // namespace zt
