// The type byte of one table entry, fitted on an in-memory disk: which
// types are replaced, that only that byte of only that sector changes, and
// that an entry that no longer describes the partition is left alone.
#include "disk/partition_type_fit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "tests/support/memory_disk.h"
#include "tests/support/table_entry.h"

namespace zt {
namespace {

using test::PutEntry;

constexpr int32_t kBps = 512;
constexpr uint64_t kEbr = 100000;

// An MBR with a primary in slot 1 (slot 0 holds the extended partition)
// and the first EBR of that extended partition, both with boot code bytes
// that must survive.
test::MemoryDisk MakeDisk(uint8_t primaryType, uint8_t logicalType) {
  test::MemoryDisk disk(400000, kBps);
  std::vector<uint8_t> mbr(kBps, 0x11);
  std::fill(mbr.begin() + 446, mbr.begin() + 510, 0);
  PutEntry(mbr, 0, 0x05, kEbr, 200000);
  PutEntry(mbr, 1, primaryType, 2048, 90000);
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  std::vector<uint8_t> ebr(kBps, 0x22);
  std::fill(ebr.begin() + 446, ebr.begin() + 510, 0);
  PutEntry(ebr, 0, logicalType, 63, 50000);
  ebr[510] = 0x55;
  ebr[511] = 0xAA;
  disk.Poke(0, mbr);
  disk.Poke(kEbr, ebr);
  return disk;
}

PartitionLayoutRecord Primary(uint8_t type) {
  PartitionLayoutRecord r;
  r.partitionType = type;
  r.primary = 1;
  r.startSector = 2048;
  r.hiddenSectors = 2048;
  r.sectorCount = 90000;
  return r;
}

PartitionLayoutRecord Logical(uint8_t type) {
  PartitionLayoutRecord r;
  r.partitionType = type;
  r.primary = 0;
  r.startSector = kEbr + 63;
  r.hiddenSectors = 63;
  r.sectorCount = 50000;
  return r;
}

TEST(PartitionTypeFit, TheFamilyIsExactlyTheSevenTypes) {
  std::vector<int> family;
  for (int t = 0; t < 256; ++t) {
    if (IsFatOrNtfsPartitionType(static_cast<uint8_t>(t))) family.push_back(t);
  }
  EXPECT_EQ(family, (std::vector<int>{0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E}));
}

TEST(PartitionTypeFit, OnlyTheEntrysTypeByteChanges) {
  const struct {
    bool logical;
    uint8_t before;
    uint8_t wanted;
    uint8_t after;
  } cases[] = {
      {false, 0x83, 0x0C, 0x0C}, {false, 0x82, 0x07, 0x07}, {false, 0x0B, 0x07, 0x0B},
      {false, 0x0E, 0x0C, 0x0E}, {true, 0x83, 0x07, 0x07},  {true, 0x82, 0x0C, 0x0C},
      {true, 0x07, 0x0C, 0x07},  {true, 0x01, 0x0C, 0x01},  {true, 0x8E, 0x0E, 0x0E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.logical ? "logical " : "primary ") << int(c.before));
    test::MemoryDisk disk = MakeDisk(c.logical ? 0x83 : c.before, c.logical ? c.before : 0x83);
    const std::vector<uint8_t> mbr = disk.Peek(0);
    const std::vector<uint8_t> ebr = disk.Peek(kEbr);
    bool changed = true;
    const PartitionLayoutRecord r = c.logical ? Logical(c.before) : Primary(c.before);
    ASSERT_EQ(FitPartitionTypeByte(disk, kBps, r, c.wanted, &changed), 0u);
    EXPECT_EQ(changed, c.after != c.before);
    EXPECT_EQ(disk.WriteCalls(), changed ? 1 : 0);
    std::vector<uint8_t> wantMbr = mbr;
    std::vector<uint8_t> wantEbr = ebr;
    if (c.logical) {
      wantEbr[446 + 4] = c.after;
    } else {
      wantMbr[446 + 16 + 4] = c.after;
    }
    EXPECT_EQ(disk.Peek(0), wantMbr);
    EXPECT_EQ(disk.Peek(kEbr), wantEbr);
  }
}

TEST(PartitionTypeFit, AnEntryThatMovedIsLeftAlone) {
  test::MemoryDisk disk = MakeDisk(0x83, 0x83);
  const uint64_t sum = disk.Checksum();
  bool changed = true;
  PartitionLayoutRecord moved = Primary(0x83);
  moved.sectorCount = 1000;
  EXPECT_EQ(FitPartitionTypeByte(disk, kBps, moved, 0x0C, &changed), static_cast<uint32_t>(EINVAL));
  PartitionLayoutRecord retyped = Logical(0x82);
  EXPECT_EQ(FitPartitionTypeByte(disk, kBps, retyped, 0x0C, &changed),
            static_cast<uint32_t>(EINVAL));
  EXPECT_FALSE(changed);
  EXPECT_EQ(disk.WriteCalls(), 0);
  EXPECT_EQ(disk.Checksum(), sum);
}

}  // namespace
}  // namespace zt
