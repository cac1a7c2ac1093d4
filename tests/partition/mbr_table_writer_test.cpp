// The table writer: exact bytes of a small layout, round trips read back by
// sfdisk/fdisk and by our reader, and the layouts it must refuse.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "disk/mbr_table_reader.h"
#include "disk/mbr_table_writer.h"
#include "tests/partition/test_support.h"

namespace zt {
namespace {

using test::ImageDevice;
using test::MemoryDisk;
using test::TempDir;
using test::ToolPartition;

// A primary's relative start counts from sector 0, so hiddenSectors and startSector hold the same
// number. Keep the two equal, because ExpectReaderAgrees compares them separately.
PartitionLayoutRecord Primary(uint64_t start, uint64_t count, uint8_t type, int active = 0) {
  PartitionLayoutRecord r;
  r.partitionType = type;
  r.active = active;
  r.primary = 1;
  r.hiddenSectors = start;
  r.startSector = start;
  r.sectorCount = count;
  return r;
}

// `ebr` is the sector of the logical's own table record and `hidden` the distance from there to
// its data. Logical(300000, 63, 50000, 0x0B) therefore starts at sector 300063 and ends at 350062.
// The EBR sector itself has no field in the record: the writer has to find it again as startSector
// minus hiddenSectors. The active flag keeps the record's default.
PartitionLayoutRecord Logical(uint64_t ebr, uint64_t hidden, uint64_t count, uint8_t type) {
  PartitionLayoutRecord r;
  r.partitionType = type;
  r.primary = 0;
  r.hiddenSectors = hidden;
  r.startSector = ebr + hidden;
  r.sectorCount = count;
  return r;
}

// `total` counts sectors of `bps` bytes, not 512-byte units. The signature is a fixed value with
// four different bytes, so a wrong byte order shows up when the exact-bytes test loads it back.
MbrDiskFacts Facts(uint64_t total, int32_t bps = 512) {
  MbrDiskFacts f;
  f.bytesPerSector = bps;
  f.totalSectors = total;
  f.diskSignature = 0xA1B2C3D4;
  return f;
}

// Two primaries, then logicals every `stride` sectors with a one-track EBR.
std::vector<PartitionLayoutRecord> Layout(int logicals, uint64_t stride, uint64_t firstAt) {
  // The second primary begins on the sector right after the first: with firstAt 2048 they cover
  // 2048..3047 and 3048..4047. Adjacent partitions must be accepted, so an off-by-one in the
  // overlap check would fail here.
  std::vector<PartitionLayoutRecord> r = {Primary(firstAt, 1000, 0x07, 1),
                                          Primary(firstAt + 1000, 1000, 0x83)};
  // The primaries end at firstAt + 1999, so the first EBR comes after a gap of 2000 sectors and
  // the extended container cannot touch a primary.
  const uint64_t base = firstAt + 4000;
  const uint8_t types[] = {0x0B, 0x83, 0x07, 0x0C, 0x82};
  for (int k = 0; k < logicals; ++k) {
    // Taking off k % 3 varies the slack behind each logical. With a stride of 16065 the counts run
    // 16002, 16001, 16000: the first fills its stride up to the next EBR, the others leave one and
    // two sectors unused. The stride must exceed 65, or the unsigned count becomes zero or wraps.
    r.push_back(Logical(base + stride * k, 63, stride - 63 - (k % 3), types[k % 5]));
  }
  return r;
}

void ExpectSameAsRecords(const std::vector<ToolPartition>& got,
                         const std::vector<PartitionLayoutRecord>& want) {
  // The tools also list the extended container (number 3 here); drop it.
  std::vector<ToolPartition> real;
  for (const ToolPartition& p : got) {
    // The records carry no container, since the writer derives it from the logicals. Without this
    // filter the tool's list would be one entry longer and the indexes below would be shifted from
    // the container on.
    if (!IsExtendedType(p.type)) real.push_back(p);
  }
  // This has to be an ASSERT, because the loop indexes `real` by the size of `want` and would read
  // past the end of a shorter list.
  ASSERT_EQ(real.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(real[i].start, want[i].startSector) << i;
    EXPECT_EQ(real[i].size, want[i].sectorCount) << i;
    EXPECT_EQ(real[i].type, want[i].partitionType) << i;
    // The record's active flag is an integer and the tool's a bool, hence the comparison with 0.
    EXPECT_EQ(real[i].boot, want[i].active != 0) << i;
  }
}

void ExpectReaderAgrees(IDeviceOperateInterface& disk, int32_t bps, uint64_t total,
                        const std::vector<PartitionLayoutRecord>& want) {
  std::vector<PartitionLayoutRecord> got;
  std::vector<std::string> problems;
  ASSERT_EQ(ReadMbrLayout(disk, bps, total, got, &problems), 0);
  // The streamed operand is evaluated only when the expectation fails, and then the vector has an
  // element, so front() is not called on an empty one.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].startSector, want[i].startSector) << i;
    EXPECT_EQ(got[i].sectorCount, want[i].sectorCount) << i;
    // The absolute start alone doesn't prove that the chain is right: sector 300063 could be 63
    // after an EBR at 300000 or 1 after an EBR at 300062. Comparing the hidden sectors pins the
    // EBR as well.
    EXPECT_EQ(got[i].hiddenSectors, want[i].hiddenSectors) << i;
    EXPECT_EQ(got[i].partitionType, want[i].partitionType) << i;
    EXPECT_EQ(got[i].active, want[i].active) << i;
    EXPECT_EQ(got[i].primary, want[i].primary) << i;
  }
}

TEST(MbrTableWriter, ExactBytesOfTwoPrimariesAndTwoLogicals) {
  MemoryDisk disk(1000000, 512);
  std::vector<uint8_t> old(512);
  // The old sector gets a pattern rather than zeros, so kept bytes can be told from cleared ones.
  // It also differs from what the writer must put in: byte 510 is (510 * 7 + 1) mod 256 = 0xF3,
  // not 0x55, and byte 511 is 0xFA, not 0xAA.
  for (size_t i = 0; i < 512; ++i) old[i] = static_cast<uint8_t>(i * 7 + 1);
  disk.Poke(0, old);
  // Logical 1: EBR at 300000; logical 2: EBR at 400000 (relative 100000).
  const std::vector<PartitionLayoutRecord> layout = {
      Primary(2048, 100000, 0x07, 1), Primary(102048, 100000, 0x83),
      Logical(300000, 63, 50000, 0x0B), Logical(400000, 63, 60000, 0x0C)};
  ASSERT_EQ(WriteMbrLayout(disk, Facts(1000000), layout), 0);

  const std::vector<uint8_t> mbr = disk.Peek(0);
  // The first 440 bytes belong to the boot code. The signature takes 440..443, and the two bytes
  // after it, checked next, must also survive up to the table at 446.
  EXPECT_EQ(std::memcmp(mbr.data(), old.data(), 440), 0) << "boot code kept";
  EXPECT_EQ(mbr[444], old[444]);
  EXPECT_EQ(mbr[445], old[445]);
  EXPECT_EQ(LoadLE32(mbr.data() + 440), 0xA1B2C3D4u);
  EXPECT_EQ(mbr[510], 0x55);
  EXPECT_EQ(mbr[511], 0xAA);

  const MbrEntry s0 = DecodeMbrEntry(mbr.data(), 0);
  EXPECT_EQ(s0.bootIndicator, 0x80);
  EXPECT_EQ(s0.type, 0x07);
  EXPECT_EQ(s0.startLba, 2048u);
  EXPECT_EQ(s0.sectorCount, 100000u);
  // LBA 2048 on 255/63 is C/H/S 0/32/33.
  EXPECT_EQ(s0.chsFirst[0], 32);
  // The sector number counts from 1 while head and cylinder count from 0: 2048 = 32 * 63 + 32,
  // which gives head 32 and sector 32 + 1 = 33.
  EXPECT_EQ(s0.chsFirst[1], 33);
  EXPECT_EQ(s0.chsFirst[2], 0);
  // LBA 102047: cylinder 6, head 89, sector 51.
  EXPECT_EQ(s0.chsLast[0], 89);
  // 102047 is the partition's last sector, 2048 + 100000 - 1. Taking off 6 * 16065 leaves 5657 =
  // 89 * 63 + 50, so the sector is 51.
  EXPECT_EQ(s0.chsLast[1], 51);
  EXPECT_EQ(s0.chsLast[2], 6);
  const MbrEntry s2 = DecodeMbrEntry(mbr.data(), 2);
  // The container takes the first slot after the primaries, although the layout passed in holds no
  // record for it.
  EXPECT_EQ(s2.type, 0x0F);
  EXPECT_EQ(s2.bootIndicator, 0);
  EXPECT_EQ(s2.startLba, 300000u);
  // The container runs from the first EBR to the last sector of the last logical, 160063 sectors
  // here, and not to the end of the disk.
  EXPECT_EQ(s2.sectorCount, 400063u + 60000u - 300000u);
  const MbrEntry s3 = DecodeMbrEntry(mbr.data(), 3);
  EXPECT_EQ(s3.type, 0);
  EXPECT_EQ(s3.startLba, 0u);

  const std::vector<uint8_t> ebr1 = disk.Peek(300000);
  const MbrEntry l1 = DecodeMbrEntry(ebr1.data(), 0);
  EXPECT_EQ(l1.type, 0x0B);
  // In an EBR the first entry is relative to that EBR's own sector, so this is the 63 hidden
  // sectors and not 300063.
  EXPECT_EQ(l1.startLba, 63u);
  EXPECT_EQ(l1.sectorCount, 50000u);
  const MbrEntry link = DecodeMbrEntry(ebr1.data(), 1);
  EXPECT_EQ(link.type, 0x05);
  // A link is relative to the start of the container, not to the EBR that holds it. The two bases
  // coincide in the first EBR, so it takes a chain of three or more logicals, as in the round
  // trips, to tell them apart.
  EXPECT_EQ(link.startLba, 100000u);
  // The link's length covers the next EBR, its gap and its partition: 63 + 60000.
  EXPECT_EQ(link.sectorCount, 60063u);
  EXPECT_EQ(DecodeMbrEntry(ebr1.data(), 2).type, 0);
  EXPECT_EQ(ebr1[510], 0x55);
  const std::vector<uint8_t> ebr2 = disk.Peek(400000);
  EXPECT_EQ(DecodeMbrEntry(ebr2.data(), 0).type, 0x0C);
  EXPECT_EQ(DecodeMbrEntry(ebr2.data(), 1).type, 0) << "last EBR has no link";
  // CHS of the link is absolute: LBA 400000 is 24/229/14.
  EXPECT_EQ(link.chsFirst[0], 229);
  // Although startLba of the link is relative, its CHS is computed from the absolute sector:
  // 400000 - 24 * 16065 = 14440 = 229 * 63 + 13, so the sector is 14.
  EXPECT_EQ(link.chsFirst[1], 14);
  EXPECT_EQ(link.chsFirst[2], 24);
}

// The three bytes are the head, then the sector in the low six bits with cylinder bits 8 and 9
// above it, then the low eight cylinder bits. Sector 16450559 is the last one the form can
// express: cylinder 1023, head 254, sector 63, where 63 | 0xC0 gives 0xFF. Beyond it the result
// stays at those same bytes instead of wrapping to a small cylinder, which would point at the
// wrong place.
TEST(MbrTableWriter, ChsConversion) {
  struct Case {
    uint64_t lba;
    uint8_t chs[3];
  } cases[] = {
      {0, {0, 1, 0}},
      {62, {0, 63, 0}},
      {63, {1, 1, 0}},
      {16065, {0, 1, 1}},
      {16450559, {254, 0xFF, 0xFF}},
      {16450560, {0xFE, 0xFF, 0xFF}},
      {0xFFFFFFFF, {0xFE, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t out[3];
    LbaToChs(c.lba, 255, 63, out);
    EXPECT_EQ(std::memcmp(out, c.chs, 3), 0) << c.lba;
  }
}

TEST(MbrTableWriter, RoundTripsThroughSfdiskForOneToFiftySixLogicals) {
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  TempDir dir;
  // The largest layout here, 55 logicals with a stride of 16065, ends below sector 890000, so the
  // size of the disk never limits a case.
  const uint64_t total = 8 * 1024 * 1024;  // 4 GiB of 512-byte sectors, sparse
  for (int n = 1; n <= 56; ++n) {
    SCOPED_TRACE(n);
    const std::string image = dir.File("rt" + std::to_string(n) + ".img");
    // Each count gets a new file, so no EBR of the previous, shorter chain can be taken for part
    // of this one.
    test::MakeSparseFile(image, total * 512);
    ImageDevice disk(image);
    // Alternate 1 MiB and cylinder placement of the first partition.
    const std::vector<PartitionLayoutRecord> layout =
        Layout(n, n % 2 ? 16065 : 2048 * 4, n % 2 ? 63 : 2048);
    ASSERT_EQ(WriteMbrLayout(disk, Facts(total), layout), 0);
    std::vector<ToolPartition> listed;
    ASSERT_TRUE(test::SfdiskDump(image, &listed));
    ExpectSameAsRecords(listed, layout);
    // The tool and our reader check the same image independently. An error made alike in our
    // writer and reader would pass the second check but not the first.
    ExpectReaderAgrees(disk, 512, total, layout);
    ::unlink(image.c_str());
  }
}

TEST(MbrTableWriter, TableBytesMatchSfdiskIncludingChs) {
  // sfdisk writes the same layout with 255 heads and 63 sectors per track;
  // every table entry, CHS fields included, must come out byte for byte.
  if (!test::HaveTool("sfdisk")) GTEST_SKIP() << "sfdisk is not installed";
  TempDir dir;
  // Cylinder 1024 begins at sector 16450560. The last logical starts past it, so its CHS fields
  // hold the limit value, while the earlier entries hold real addresses.
  const uint64_t total = 32 * 1024 * 1024;  // 16 GiB: CHS below and past cylinder 1023
  const std::vector<PartitionLayoutRecord> layout = {
      Primary(63, 16065 * 4 - 63, 0x0B, 1), Primary(16065 * 4, 16065 * 10, 0x07),
      // sfdisk puts the EBR of every logical after the first one sector in
      // front of it; ours follow wherever the layout says.
      Logical(16065 * 20, 63, 16065 * 3 - 63, 0x83), Logical(16065 * 23 + 62, 1, 16065 - 63, 0x0C),
      Logical(16065 * 1100 + 2047, 1, 500000, 0x07)};
  std::string script = "label: dos\n";
  // Each call adds one script line with absolute numbers, because sfdisk takes the start of a
  // logical's data and chooses the EBR's place itself.
  auto line = [&](uint64_t start, uint64_t size, const char* type, bool boot) {
    script += "start=" + std::to_string(start) + ", size=" + std::to_string(size) +
              ", type=" + type + (boot ? ", bootable" : "") + "\n";
  };
  line(63, 16065 * 4 - 63, "b", true);
  line(16065 * 4, 16065 * 10, "7", false);
  const uint64_t extFirst = 16065 * 20;
  // The last logical's data starts one sector after its EBR, at 16065 * 1100 + 2048, so the
  // container ends at 18173547. The script must state this extent, whereas WriteMbrLayout derives
  // it; the comparison of sector 0 shows that both agree.
  const uint64_t extLast = 16065 * 1100 + 2048 + 500000 - 1;
  line(extFirst, extLast - extFirst + 1, "f", false);
  line(16065 * 20 + 63, 16065 * 3 - 63, "83", false);
  line(16065 * 23 + 63, 16065 - 63, "c", false);
  line(16065 * 1100 + 2048, 500000, "7", false);

  const std::string theirs = dir.File("sfdisk.img");
  const std::string ours = dir.File("ours.img");
  test::MakeSparseFile(theirs, total * 512);
  test::MakeSparseFile(ours, total * 512);
  ASSERT_TRUE(test::SfdiskWrite(theirs, script));
  ImageDevice oursDisk(ours);
  ASSERT_EQ(WriteMbrLayout(oursDisk, Facts(total), layout), 0);
  ImageDevice theirsDisk(theirs);
  // These are the MBR and the three EBRs, at 321300, 369557 and 17673547.
  for (uint64_t sector :
       {uint64_t{0}, extFirst, uint64_t{16065 * 23 + 62}, uint64_t{16065 * 1100 + 2047}}) {
    std::vector<uint8_t> a(512), b(512);
    ASSERT_EQ(theirsDisk.ReadSectors(a.data(), sector, 1, 512), 0u);
    ASSERT_EQ(oursDisk.ReadSectors(b.data(), sector, 1, 512), 0u);
    // The comparison starts at the table. The bytes before it hold boot code and the disk
    // signature, which the script leaves to sfdisk and Facts sets to its own value.
    for (size_t i = 446; i < 512; ++i) {
      EXPECT_EQ(b[i], a[i]) << "sector " << sector << " byte " << i;
    }
  }
}

// This is the accepted side of the limit that the refusal test probes with 63. The last EBR lies
// at 4063 + 61 * 16065 = 984028, far from the end of the disk.
TEST(MbrTableWriter, SixtyTwoLogicalsReadBack) {
  MemoryDisk disk(4000000, 512);
  const std::vector<PartitionLayoutRecord> layout = Layout(62, 16065, 63);
  ASSERT_EQ(WriteMbrLayout(disk, Facts(4000000), layout), 0);
  ExpectReaderAgrees(disk, 512, 4000000, layout);
}

TEST(MbrTableWriter, RoundTripsWithFourKibSectors) {
  if (!test::HaveTool("fdisk")) GTEST_SKIP() << "fdisk is not installed";
  TempDir dir;
  const uint64_t total = 1024 * 1024;  // 4 GiB of 4096-byte sectors
  for (int n : {1, 2, 7, 30, 56}) {
    SCOPED_TRACE(n);
    const std::string image = dir.File("rt4k.img");
    test::MakeSparseFile(image, total * 4096);
    ImageDevice disk(image);
    // Sector 256 of 4096 bytes is the same 1 MiB offset as sector 2048 of 512 bytes.
    const std::vector<PartitionLayoutRecord> layout = Layout(n, 2048, 256);
    ASSERT_EQ(WriteMbrLayout(disk, Facts(total, 4096), layout), 0);
    std::vector<ToolPartition> listed;
    ASSERT_TRUE(test::FdiskList4096(image, &listed));
    ExpectSameAsRecords(listed, layout);
    ExpectReaderAgrees(disk, 4096, total, layout);
  }
}

// One layout the writer must reject: the size of the disk it is aimed at, the records and the
// error expected back.
struct Refusal {
  const char* name;
  uint64_t total;
  std::vector<PartitionLayoutRecord> records;
  int32_t code;
};

TEST(MbrTableWriter, RefusesBeforeWritingAnything) {
  // Each row should break one rule alone. The 63 logicals end near sector 1016000 on a disk of
  // 4000000, so only their number is wrong. The EBR at 7000 lies inside 2048..7047 although its
  // data, from 7063, would not. Four primaries and a container need five slots. The last three
  // rows use a disk of 2^33 sectors, so that the 32-bit limit, with its own code, is met before
  // the end of the disk.
  std::vector<Refusal> cases = {
      {"63 logicals", 4000000, Layout(63, 16065, 63), kErrInvalidParams},
      {"overlapping primaries",
       100000,
       {Primary(2048, 5000, 0x07), Primary(6000, 100, 0x0B)},
       kErrInvalidParams},
      {"EBR inside the previous partition",
       100000,
       {Primary(2048, 5000, 0x07), Logical(7000, 63, 100, 0x0B)},
       kErrInvalidParams},
      {"beyond the end of the disk", 100000, {Primary(2048, 98000, 0x07)}, kErrInvalidParams},
      {"not in start order",
       100000,
       {Primary(20000, 100, 0x07), Primary(2048, 100, 0x0B)},
       kErrInvalidParams},
      {"five slots",
       100000,
       {Primary(100, 10, 0x07), Primary(200, 10, 0x07), Primary(300, 10, 0x07),
        Primary(400, 10, 0x07), Logical(500, 63, 10, 0x0B)},
       kErrInvalidParams},
      {"primary inside the extended span",
       1000000,
       {Logical(2048, 63, 1000, 0x0B), Primary(5000, 1000, 0x07), Logical(8000, 63, 1000, 0x0B)},
       kErrInvalidParams},
      {"type byte 0", 100000, {Primary(2048, 100, 0x00)}, kErrInvalidParams},
      {"zero length", 100000, {Primary(2048, 0, 0x07)}, kErrInvalidParams},
      {"over sector 0", 100000, {Primary(0, 100, 0x07)}, kErrInvalidParams},
      {"end beyond sector 2^32-1",
       1ull << 33,
       {Primary(0xFFFFF000ull, 0x2000, 0x07)},
       kErrMbr4GSectorLimit},
      {"start beyond sector 2^32-1",
       1ull << 33,
       {Primary(1ull << 32, 100, 0x07)},
       kErrMbr4GSectorLimit},
      {"logical beyond sector 2^32-1",
       1ull << 33,
       {Primary(2048, 100, 0x07), Logical(0xFFFFFF00ull, 63, 1000, 0x0B)},
       kErrMbr4GSectorLimit},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk(c.total, 512);
    // A table is in place beforehand, so a writer that cleared or changed sector 0 before checking
    // would alter the checksum.
    disk.Poke(0, test::TableSector({{0, 0x07, 2048, 100}}));
    const uint64_t before = disk.Checksum();
    EXPECT_EQ(WriteMbrLayout(disk, Facts(c.total), c.records), c.code);
    // Both checks are needed: rewriting identical bytes would keep the checksum, and only the call
    // count would show it.
    EXPECT_EQ(disk.WriteCalls(), 0);
    EXPECT_EQ(disk.Checksum(), before);
  }
}

TEST(MbrTableWriter, WriteErrorsMapToWriteProtected) {
  struct Case {
    uint32_t err;
    int32_t code;
  } cases[] = {{EROFS, kErrWriteProtected},
               {EPERM, kErrWriteProtected},
               {EACCES, kErrWriteProtected},
               {EIO, EIO},
               {ENOSPC, ENOSPC}};
  for (const Case& c : cases) {
    MemoryDisk disk(1000000, 512);
    disk.FailWritesWith(c.err);
    // The layout itself is valid, so the code can only come from the failed write. The three
    // permission errors become one code of ours; other errno values pass through unchanged.
    EXPECT_EQ(WriteMbrLayout(disk, Facts(1000000), Layout(2, 16065, 63)), c.code) << c.err;
    EXPECT_EQ(disk.WriteCalls(), 1) << "stops at the first failed write";
  }
}

TEST(MbrTableWriter, EbrsGoOutBeforeTheMbrAndOnlyOwnSectorsAreWritten) {
  // An old, longer chain leaves an EBR at 500000; the new layout does not
  // own that sector, so it stays as it was.
  MemoryDisk disk(1000000, 512);
  const std::vector<uint8_t> stale = test::TableSector({{0, 0x83, 63, 1000}});
  disk.Poke(500000, stale);
  // The new EBRs lie at 4063, 20128 and 36193 and the last logical ends at 52255, so sector 500000
  // is outside the new layout.
  ASSERT_EQ(WriteMbrLayout(disk, Facts(1000000), Layout(3, 16065, 63)), 0);
  EXPECT_EQ(disk.WriteCalls(), 4);  // three EBRs, then the MBR
  EXPECT_EQ(disk.Peek(500000), stale);
}

}  // namespace
}  // namespace zt
