// The partition model over a fake disk item whose table lives in memory:
// free regions, the create questions, partition numbers and creation.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "disk/disk_source.h"
#include "disk/disk_type.h"
#include "disk/mount_point_list.h"
#include "partition/disk_manager.h"
#include "partition/file_system_item_interface.h"
#include "partition/file_system_type.h"
#include "partition/mbr_partition_manager.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_factory.h"
#include "tests/partition/test_support.h"

namespace zt {
namespace {

using test::FakeDisk;
using test::MemoryDisk;
using test::RawEntry;
using test::TableSector;

// Fixture for a manager over a disk in memory. A test calls Disk, then Ebr for each further table
// sector, then Load, and looks at the rows or asks the manager to create something. Writes go
// through the fake item into the same memory, so the test can decode the resulting sectors or load
// again. Calling Disk anew frees the old memory and item, so a manager from an earlier Load must
// not be used until Load has replaced it.
class Model : public testing::Test {
 protected:
  // Both are shared by the whole process. Without the reset, the volume 'E' that one test records
  // for disk 99 could give a letter to a partition of a later test.
  void SetUp() override {
    DiskManager::SetSource(DiskSource::Named({}));
    MountPointList::Instance().SetRecordsForTest({});
  }

  // A disk of `total` sectors whose MBR holds `entries`; more table sectors
  // (EBRs) may be added with Ebr before Load.
  void Disk(uint64_t total, const std::vector<RawEntry>& entries, int32_t type = kDiskTypeMbr) {
    m_disk = std::make_unique<MemoryDisk>(total, 512);
    // An empty list leaves sector 0 unwritten, which means a disk without a table. A test that
    // wants a valid table with no partitions pokes TableSector({}) itself.
    if (!entries.empty()) m_disk->Poke(0, TableSector(entries));
    m_item = std::make_unique<FakeDisk>(m_disk.get());
    m_item->entry.total = total;
    m_item->entry.diskType = type;
  }
  void Ebr(uint64_t lba, const std::vector<RawEntry>& entries) {
    m_disk->Poke(lba, TableSector(entries));
  }
  CMBRPartitionManager& Load() {
    m_manager = std::make_unique<CMBRPartitionManager>(m_item.get());
    // ASSERT can't be used in a function that returns a value, so a failed load is reported and
    // the test goes on. A damaged table is no failure here: tests with one also expect 0.
    EXPECT_EQ(m_manager->Load(), 0);
    return *m_manager;
  }

  // What the tests compare for each item of the model, in disk order; `free` and `primary` are 0
  // or 1, and a free region has primary 0.
  struct Row {
    uint64_t start;
    uint64_t count;
    int free;
    int primary;
  };
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (uint32_t i = 0; i < m_manager->GetItemCount(); ++i) {
      IPartitionManagerItemInterface* it = m_manager->GetItem(i);
      rows.push_back({it->GetStartSector(), it->GetSectorCount(), it->IsFree(), it->IsPrimary()});
    }
    return rows;
  }
  void ExpectRows(const std::vector<Row>& want) {
    std::vector<Row> got = Rows();
    // The ASSERT protects the indexing below, but it leaves only this helper; the calling test
    // continues.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].start, want[i].start) << i;
      EXPECT_EQ(got[i].count, want[i].count) << i;
      EXPECT_EQ(got[i].free, want[i].free) << i;
      EXPECT_EQ(got[i].primary, want[i].primary) << i;
    }
  }

  // Members are destroyed in reverse order, so the manager goes before the item it was given and
  // the item before the disk memory. Keep this order.
  std::unique_ptr<MemoryDisk> m_disk;
  std::unique_ptr<FakeDisk> m_item;
  std::unique_ptr<CMBRPartitionManager> m_manager;
};

TEST_F(Model, EmptyDiskIsOneFreeRegionFromSector63UpToTheLastSector) {
  Disk(16777216, {});
  m_disk->Poke(0, TableSector({}));
  Load();
  // The region is 63..16777214: 16777216 - 63 - 1 = 16777152 sectors. The first track and the last
  // sector of the disk are not offered.
  ExpectRows({{63, 16777152, 1, 0}});
  IPartitionEntryInterface* e = m_manager->GetItem(0)->GetPartitionEntry();
  EXPECT_EQ(e->GetHiddenSectors(), 63u);
  // A free region has letter 0, while a partition without a mount has '*'.
  EXPECT_EQ(e->GetDriveLetter(), 0);
  EXPECT_EQ(m_manager->GetItem(0)->GetFileSystemItem(), nullptr);
}

TEST_F(Model, GapsShorterThanOneCylinderAreNotShown) {
  struct Case {
    const char* name;
    std::vector<RawEntry> mbr;
    // In the first case the partition ends at 63 + 16002 = 16065 and the next starts at 32129, a
    // gap of 16064 sectors, one short of a cylinder of 255 * 63 = 16065; one sector more and the
    // gap gets a row. In the third, both 2048 - 63 = 1985 sectors in front and the missing tail,
    // 2048 + 97951 = 99999, leave nothing to show.
    std::vector<Row> rows;
  } cases[] = {
      {"gap of 16064 sectors",
       {{0, 0x07, 63, 16002}, {0, 0x07, 16065 + 16064, 1000}},
       {{63, 16002, 0, 1}, {32129, 1000, 0, 1}, {33129, 66870, 1, 0}}},
      {"gap of 16065 sectors",
       {{0, 0x07, 63, 16002}, {0, 0x07, 16065 + 16065, 1000}},
       {{63, 16002, 0, 1}, {16065, 16065, 1, 0}, {32130, 1000, 0, 1}, {33130, 66869, 1, 0}}},
      {"first partition at 2048 leaves 1985 sectors unshown",
       {{0, 0x07, 2048, 97951}},
       {{2048, 97951, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk(100000, c.mbr);
    Load();
    ExpectRows(c.rows);
  }
}

TEST_F(Model, GapBeforeALogicalEndsAtItsEbr) {
  // Primary 63..50062; extended from 99937; logical at 100000 with 63 hidden.
  Disk(400000, {{0, 0x07, 63, 50000}, {0, 0x0F, 99937, 200000}});
  // The logical's data starts at 99937 + 63 = 100000, but the free region before it must stop at
  // 99937, or a partition created there would overwrite the EBR.
  Ebr(99937, {{0, 0x0B, 63, 100000}});
  Load();
  // The last row starts inside the container and runs past its end at 299937: free space is not
  // split at the container's border.
  ExpectRows({{63, 50000, 0, 1},
              {50063, 99937 - 50063, 1, 0},
              {100000, 100000, 0, 0},
              {200000, 199999, 1, 0}});
}

TEST_F(Model, FreeRegionAndUnmountedPartitionFigures) {
  Disk(100000, {{0, 0x83, 63, 16002}, {0, 0x07, 32130, 1000}});
  Load();
  IPartitionManagerItemInterface* part = m_manager->GetItem(0);
  IPartitionManagerItemInterface* gap = m_manager->GetItem(1);
  ASSERT_EQ(gap->IsFree(), 1);
  // The gap runs from 63 + 16002 = 16065 to 32129, that is 16065 sectors of 512 bytes.
  EXPECT_EQ(gap->GetTotalBytes(), 8225280u);
  EXPECT_EQ(gap->GetFreeBytes(), 8225280u);
  EXPECT_EQ(gap->GetUsedBytes(), 0u);
  EXPECT_EQ(part->GetDriveLetter(), '*');
  EXPECT_STREQ(part->GetVolumeLabel(), "");
  EXPECT_EQ(part->GetFreeBytes(), 0u);
  EXPECT_EQ(part->GetTotalBytes(), 16002u * 512);
  // With no figures from a mounted file system the partition counts as full, so it doesn't seem to
  // have space to spare.
  EXPECT_EQ(part->GetUsedBytes(), part->GetTotalBytes());
  EXPECT_EQ(part->IsSystem(), 0);
  // Nothing could be probed: the type byte decides.
  EXPECT_EQ(part->GetFileSystemType(), kFsOther);                         // 0x83
  EXPECT_EQ(m_manager->GetItem(2)->GetFileSystemType(), kFsUnformatted);  // 0x07
}

TEST_F(Model, DamagedTableOffersNoFreeSpaceWhereItClaimsSomething) {
  struct Case {
    const char* name;
    uint64_t total;
    std::vector<RawEntry> mbr;
    // In the looping case the second EBR, at 150000, links back to offset 0 of the container,
    // which is the first EBR again. Both logicals read before the loop are kept.
    std::vector<std::pair<uint64_t, std::vector<RawEntry>>> ebrs;
    // The expected rows show what damage takes away. The dropped primary still holds
    // 150000..199999, so the free region ends at 150000 and there is none behind it. In the
    // looping chain the 29937 sectors between 120063 and 150000 are longer than a cylinder, yet no
    // row offers them; free space resumes at 300000, after the container.
    std::vector<Row> rows;
  } cases[] = {
      {"primary running past the end of the disk: its part on the disk stays taken",
       200000,
       {{0, 0x07, 2048, 50000}, {0, 0x0B, 150000, 100000}},
       {},
       {{2048, 50000, 0, 1}, {52048, 97952, 1, 0}}},
      {"looping chain: nothing in the extended partition is free",
       400000,
       {{0, 0x07, 63, 50000}, {0, 0x0F, 100000, 200000}},
       {{100000, {{0, 0x0B, 63, 20000}, {0, 0x05, 50000, 100}}},
        {150000, {{0, 0x07, 63, 100}, {0, 0x05, 0, 100}}}},
       {{63, 50000, 0, 1},
        {50063, 49937, 1, 0},
        {100063, 20000, 0, 0},
        {150063, 100, 0, 0},
        {300000, 99999, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk(c.total, c.mbr);
    for (const auto& [lba, entries] : c.ebrs) Ebr(lba, entries);
    Load();
    ExpectRows(c.rows);
  }
}

// The table has four slots and all logicals together take one of them, for their container. Three
// primaries and a logical therefore fill it, while two primaries with three logicals leave a slot.
TEST_F(Model, CanCreatePrimary) {
  struct Case {
    const char* name;
    int primaries;
    int logicals;
    int32_t want;
  } cases[] = {{"three primaries and one logical", 3, 1, 0},
               {"three primaries", 3, 0, 1},
               {"four primaries", 4, 0, 0},
               {"two primaries and logicals", 2, 3, 1},
               {"empty disk", 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RawEntry> mbr;
    for (int i = 0; i < c.primaries; ++i) {
      // The primaries lie at 100000 to 400000 at most, below the container at 500000, so the only
      // thing that varies is the number of slots in use.
      mbr.push_back({0, 0x07, static_cast<uint32_t>(100000 * (i + 1)), 1000});
    }
    if (c.logicals > 0) mbr.push_back({0, 0x0F, 500000, 400000});
    Disk(1000000, mbr);
    for (int k = 0; k < c.logicals; ++k) {
      std::vector<RawEntry> e = {{0, 0x0B, 63, 1000}};
      // Link starts count from the container at 500000, and 1063 covers the next 63 hidden sectors
      // and its 1000 of data. The last logical gets no link, which ends the chain.
      if (k + 1 < c.logicals) e.push_back({0, 0x05, static_cast<uint32_t>(10000 * (k + 1)), 1063});
      Ebr(500000 + 10000 * k, e);
    }
    Load();
    EXPECT_EQ(m_manager->CanCreatePrimary(), c.want);
  }
}

TEST_F(Model, CanCreateLogical) {
  // Primaries at 63 and 200000, logicals from 400000; free regions between.
  Disk(1000000, {{0, 0x07, 63, 50000}, {0, 0x07, 200000, 50000}, {0, 0x0F, 400000, 100000}});
  Ebr(400000, {{0, 0x0B, 63, 50000}});
  Load();
  // Rows: P 63, free 50063, P 200000, free 250000, L 400063, free 450063.
  ExpectRows({{63, 50000, 0, 1},
              {50063, 149937, 1, 0},
              {200000, 50000, 0, 1},
              {250000, 150000, 1, 0},
              {400063, 50000, 0, 0},
              {450063, 549936, 1, 0}});
  // Once logicals exist, a new one has to join their container, so its free region must adjoin a
  // logical. Growing the container to reach 50063 would swallow the primary at 200000.
  EXPECT_EQ(m_manager->CanCreateLogical(450063), 1) << "directly after a logical";
  EXPECT_EQ(m_manager->CanCreateLogical(250000), 1) << "directly before a logical";
  EXPECT_EQ(m_manager->CanCreateLogical(50063), 0) << "between two primaries";

  Disk(1000000, {{0, 0x07, 63, 50000}, {0, 0x07, 200000, 50000}});
  Load();
  // Without logicals there is no container to join; a new one can be made in the same region that
  // was refused above.
  EXPECT_EQ(m_manager->CanCreateLogical(50063), 1) << "no logicals yet, a slot is free";

  Disk(1000000, {{0, 0x07, 63, 1000},
                 {0, 0x07, 20000, 1000},
                 {0, 0x07, 40000, 1000},
                 {0, 0x07, 60000, 1000}});
  Load();
  // A first logical needs a slot for its container, and four primaries leave none, even though the
  // region itself is free.
  EXPECT_EQ(m_manager->CanCreateLogical(61000), 0) << "four primaries";
}

TEST_F(Model, GetItemAndPartitionNumbers) {
  // The table's order differs from the disk's on purpose: slot 2 is the container and slot 3 the
  // primary at 200000, which lies before it.
  Disk(1000000, {{0, 0x07, 63, 50000}, {0, 0x0F, 400000, 100000}, {0, 0x0B, 200000, 1000}});
  Ebr(400000, {{0, 0x0B, 63, 50000}});
  Load();
  const uint32_t n = m_manager->GetItemCount();
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(m_manager->GetItem(n), nullptr);
  EXPECT_EQ(m_manager->GetItem(n + 100), nullptr);
  EXPECT_EQ(m_manager->GetPartitionNumber(63), 1);
  // The number is the table slot and not the position on the disk, by which this partition would
  // be 2. Logicals count from 5 however many slots are used.
  EXPECT_EQ(m_manager->GetPartitionNumber(200000), 3);
  EXPECT_EQ(m_manager->GetPartitionNumber(400063), 5);
  EXPECT_EQ(m_manager->GetPartitionNumber(400000), -1) << "an EBR is no partition";
  EXPECT_EQ(m_manager->GetPartitionNumber(12345), -1);
  // Sector 0 is the start of a volume only on a medium without a table, where the same call
  // returns 0.
  EXPECT_EQ(m_manager->GetPartitionNumber(0), -1) << "fixed disk";
  EXPECT_EQ(m_manager->ReservedOperation(63), 0);
  EXPECT_EQ(m_manager->GetDiskNumber(), 99);
}

TEST_F(Model, RemovableMediumWithoutTableIsOneVolume) {
  Disk(20000, {}, kDiskTypeRemovableMedia);
  MountedVolumeRecord r;
  r.driveLetter = 'E';
  // The number has to match the one FakeDisk reports, 99, or the volume would not be taken for
  // this disk's.
  r.diskNumber = 99;
  r.startOffset = 0;
  r.length = 20000 * 512;
  std::strcpy(r.volumePath, "/test/volume");
  MountPointList::Instance().SetRecordsForTest({r});
  Load();
  // The volume record spans all 20000 sectors, but the row has 19999: the last sector is left out
  // here as it is for free regions.
  ExpectRows({{0, 19999, 0, 1}});
  EXPECT_EQ(m_manager->GetItem(0)->GetDriveLetter(), 'E');
  EXPECT_EQ(m_manager->GetItem(0)->GetPartitionEntry()->GetHiddenSectors(), 0u);
  EXPECT_EQ(m_manager->GetPartitionNumber(0), 0);
  EXPECT_EQ(m_manager->GetPartitionNumber(63), -1);
}

TEST_F(Model, RemovableMediumWithoutVolumeShowsFreeSpaceOnly) {
  Disk(200000, {}, kDiskTypeRemovableMedia);
  Load();
  // 200000 - 63 - 1 sectors: with no volume recorded, the medium is treated like an empty fixed
  // disk.
  ExpectRows({{63, 199936, 1, 0}});
}

TEST_F(Model, FactoryMakesManagersForMbrAndRemovableOnly) {
  for (int32_t type :
       {kDiskTypeMbr, kDiskTypeRemovableMedia, kDiskTypeGpt, kDiskTypeDynamic, kDiskTypeUnknown}) {
    Disk(100000, {{0, 0x07, 63, 1000}}, type);
    // The unique_ptr takes over the manager, and Create gives null for the kinds of disk that this
    // model doesn't handle.
    std::unique_ptr<IPartitionMangerInterface> m(
        PartitionManagerFactory::Instance().Create(m_item.get()));
    const bool expected = type == kDiskTypeMbr || type == kDiskTypeRemovableMedia;
    EXPECT_EQ(m != nullptr, expected) << type;
    if (m) {
      // The partition and the free tail are there without a call to Load, so the factory has
      // already done it.
      EXPECT_EQ(m->GetItemCount(), 2u) << "loaded";
    }
  }
}

TEST_F(Model, PrimaryNtfsAtTheStartOfAFreeRegion) {
  Disk(1000000, {});
  m_disk->Poke(0, TableSector({}));
  Load();
  ASSERT_EQ(m_manager->CreatePartition(kFsNtfs, 63, 100000, 1, '*'), 0);
  // FakeDisk keeps each layout passed to it. The ASSERT makes sure there is one before the
  // reference below is taken.
  ASSERT_EQ(m_item->written.size(), 1u);
  const std::vector<PartitionLayoutRecord>& w = m_item->written[0];
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].partitionType, 0x07);
  // A primary gives up no sectors to an EBR: it starts at the requested sector 63, and its hidden
  // sectors are that absolute start.
  EXPECT_EQ(w[0].hiddenSectors, 63u);
  EXPECT_EQ(w[0].active, 0);
  EXPECT_EQ(w[0].primary, 1);
  EXPECT_EQ(w[0].partitionNumber, 1);
  IPartitionManagerItemInterface* first = m_manager->GetItem(0);
  EXPECT_EQ(first->GetStartSector(), 63u);
  // The new item takes the place of the free region in the running model, so a caller's pointer to
  // the old item must not be used after a create.
  EXPECT_EQ(first->IsFree(), 0) << "the free region's item was replaced";
  EXPECT_EQ(first->GetFileSystemType(), kFsNtfs);
  // And the disk now says so.
  EXPECT_EQ(m_manager->GetPartitionNumber(63), 1);
  const MbrEntry e = DecodeMbrEntry(m_disk->Peek(0).data(), 0);
  EXPECT_EQ(e.type, 0x07);
  EXPECT_EQ(e.startLba, 63u);
  EXPECT_EQ(e.sectorCount, 100000u);
}

TEST_F(Model, FirstAndSecondLogicalAfterTwoPrimaries) {
  // Existing types 0x83 and 0x0C (active) must survive the rewrite.
  Disk(2000000, {{0, 0x83, 63, 100000}, {0x80, 0x0C, 200000, 100000}});
  Load();
  // Free region after the second primary starts at 300000.
  ASSERT_EQ(m_manager->CreatePartition(kFsFat32, 300000, 200000, 0, '*'), 0);
  ASSERT_EQ(m_item->written.size(), 1u);
  {
    const std::vector<PartitionLayoutRecord>& w = m_item->written[0];
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].partitionType, 0x83);
    EXPECT_EQ(w[1].partitionType, 0x0C);
    EXPECT_EQ(w[1].active, 1);
    EXPECT_EQ(w[2].partitionType, 0x0B);
    // The request covers 300000..499999, and its first 63 sectors go to the EBR track. The data
    // therefore starts at 300063 and has 199937 sectors, and the partition still ends where the
    // request did.
    EXPECT_EQ(w[2].startSector, 300063u);
    EXPECT_EQ(w[2].sectorCount, 200000u - 63);
    EXPECT_EQ(w[2].hiddenSectors, 63u);
    EXPECT_EQ(w[2].primary, 0);
    EXPECT_EQ(w[2].partitionNumber, 5) << "numbered as the kernel will number it";
    std::vector<PartitionLayoutRecord> reread;
    // Reading the table back must give the same numbers that were assigned before writing, since a
    // caller relies on them to find the new partition.
    ASSERT_EQ(m_item->ListPartitions(reread), 0);
    ASSERT_EQ(reread.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i)
      EXPECT_EQ(reread[i].partitionNumber, w[i].partitionNumber);
  }
  std::vector<uint8_t> mbr = m_disk->Peek(0);
  EXPECT_EQ(DecodeMbrEntry(mbr.data(), 0).type, 0x83);
  EXPECT_EQ(DecodeMbrEntry(mbr.data(), 1).type, 0x0C);
  EXPECT_EQ(DecodeMbrEntry(mbr.data(), 1).bootIndicator, 0x80);
  const MbrEntry ext = DecodeMbrEntry(mbr.data(), 2);
  EXPECT_EQ(ext.type, 0x0F);
  // The container starts at the requested sector, where the EBR lies, and spans the full 200000
  // sectors of the request.
  EXPECT_EQ(ext.startLba, 300000u);
  EXPECT_EQ(ext.sectorCount, 200000u);
  EXPECT_EQ(DecodeMbrEntry(mbr.data(), 3).type, 0);
  EXPECT_EQ(m_manager->GetPartitionNumber(300063), 5);

  // The model has the logical but not the free region after it; a fresh
  // load sees it, and a second logical goes there.
  Load();
  // The second primary ends at 299999 and the container follows at once, so there is no row
  // between them; the logical ends at 499999 and the rest is free.
  ExpectRows({{63, 100000, 0, 1},
              {100063, 99937, 1, 0},
              {200000, 100000, 0, 1},
              {300063, 199937, 0, 0},
              {500000, 1499999, 1, 0}});
  EXPECT_EQ(m_manager->CanCreateLogical(500000), 1);
  ASSERT_EQ(m_manager->CreatePartition(kFsNtfs, 500000, 100000, 0, '*'), 0);
  const std::vector<uint8_t> ebr1 = m_disk->Peek(300000);
  const MbrEntry link = DecodeMbrEntry(ebr1.data(), 1);
  EXPECT_EQ(link.type, 0x05);
  // The second EBR is put at the first sector of the free region, and the link to it counts from
  // the container at 300000. Its length is the whole request, EBR track included.
  EXPECT_EQ(link.startLba, 500000u - 300000u);
  EXPECT_EQ(link.sectorCount, 100000u);
  EXPECT_EQ(DecodeMbrEntry(m_disk->Peek(500000).data(), 0).type, 0x07);
  EXPECT_EQ(m_manager->GetPartitionNumber(500063), 6);
}

TEST_F(Model, PendingPartitionIsNotInTheModel) {
  Disk(1000000, {{0, 0x07, 63, 1000}});
  Load();
  const uint32_t before = m_manager->GetItemCount();
  // The caller owns the pending item. It points back to the manager, as checked below, so it
  // should not outlive it; here it is destroyed at the end of the test, before the fixture.
  std::unique_ptr<IPartitionManagerItemInterface> pending(
      m_manager->AddPendingPartition(kFsFat32, 16065, 100000, 0, 'F'));
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(m_manager->GetItemCount(), before);
  // The EBR track is already taken off, as it is on creation: 16065 + 63 = 16128 for the start and
  // 99937 sectors of data. The item thus describes the space the finished partition will have.
  EXPECT_EQ(pending->GetStartSector(), 16065u + 63);
  EXPECT_EQ(pending->GetSectorCount(), 100000u - 63);
  EXPECT_EQ(pending->GetPartitionEntry()->GetHiddenSectors(), 63u);
  EXPECT_EQ(pending->GetDriveLetter(), 'F');
  EXPECT_EQ(pending->GetFileSystemType(), kFsFat32);
  ASSERT_NE(pending->GetFileSystemItem(), nullptr);
  EXPECT_NE(pending->GetFileSystemItem()->GetStorage(), nullptr);
  EXPECT_EQ(pending->GetPartitionManager(), m_manager.get());
  // Nothing has gone to the disk yet; the item only describes a partition to come.
  EXPECT_EQ(m_item->written.size(), 0u);
}

TEST_F(Model, CreateRefusesSpaceThatIsNotFree) {
  Disk(1000000, {{0, 0x07, 2048, 100000}});
  Load();
  const uint64_t before = m_disk->Checksum();
  struct Case {
    const char* name;
    uint64_t start;
    uint64_t count;
    // Each row misses narrowly. 1000 + 2000 runs past 2048 into the partition. 63 sectors for a
    // logical leave nothing after the EBR track. 102048 + 897952 = 1000000 takes the last sector
    // of the disk, while the free region ends at 999998.
    int32_t primary;
  } cases[] = {{"over an existing partition", 2048, 1000, 1},
               {"running into a partition", 1000, 2000, 1},
               {"logical not larger than its EBR track", 200000, 63, 0},
               {"past the last free sector", 102048, 897952, 1},
               {"empty", 200000, 0, 1}};
  for (const Case& c : cases) {
    // Both entry points must refuse alike, or a format could be prepared for a partition that
    // creation then rejects.
    EXPECT_EQ(m_manager->AddPendingPartition(kFsFat32, c.start, c.count, c.primary, '*'), nullptr)
        << c.name;
    EXPECT_EQ(m_manager->CreatePartition(kFsFat32, c.start, c.count, c.primary, '*'),
              kErrInvalidParams)
        << c.name;
  }
  EXPECT_EQ(m_disk->WriteCalls(), 0);
  EXPECT_EQ(m_disk->Checksum(), before);
  EXPECT_EQ(m_manager->GetItemCount(), 2u);
}

TEST_F(Model, WriteProtectedDisk) {
  Disk(1000000, {{0, 0x07, 2048, 100000}});
  Load();
  // Writes start failing only after the model is loaded, so the request passes the checks and the
  // error comes from writing the table.
  m_disk->FailWritesWith(EROFS);
  EXPECT_EQ(m_manager->CreatePartition(kFsFat32, 102048, 100000, 1, '*'), kErrWriteProtected);
}

TEST_F(Model, SixtyThirdLogicalIsRefusedBeforeAnyWrite) {
  // 62 logicals of one cylinder each, then free space for one more.
  const uint64_t total = 4000000;
  std::vector<PartitionLayoutRecord> layout;
  for (int k = 0; k < 62; ++k) {
    PartitionLayoutRecord r;
    r.partitionType = 0x0B;
    r.hiddenSectors = 63;
    // Each EBR lies on a cylinder boundary, 16065 * (k + 1), with the data 63 sectors behind it.
    // 16002 sectors fill the rest of the cylinder, so no space is left between the logicals.
    r.startSector = 16065ull * (k + 1) + 63;
    r.sectorCount = 16002;
    layout.push_back(r);
  }
  Disk(total, {});
  m_disk->Poke(0, TableSector({}));
  ASSERT_EQ(m_item->WritePartitionLayout(layout), 0);
  Load();
  // The space in front of the first EBR, 63..16064, is 16002 sectors and shorter than a cylinder,
  // so it adds no item to the count.
  ASSERT_EQ(m_manager->GetItemCount(), 63u);  // 62 logicals and the free tail
  const uint64_t tail = 16065ull * 63;
  // The question looks at slots and neighbours and not at the length of the chain, so the answer
  // is still yes. The limit of 62 takes effect when the partition is created.
  EXPECT_EQ(m_manager->CanCreateLogical(tail), 1);
  // Writing the initial layout already counted, so the test compares with this number and not with
  // 0.
  const int writesBefore = m_disk->WriteCalls();
  const uint64_t before = m_disk->Checksum();
  EXPECT_EQ(m_manager->CreatePartition(kFsFat32, tail, 100000, 0, '*'), kErrInvalidParams);
  EXPECT_EQ(m_disk->WriteCalls(), writesBefore);
  EXPECT_EQ(m_disk->Checksum(), before);
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// CreatePartition itself, without the apply sequence's check in front of
// it, writes no table to a disk whose table is damaged or no longer the
// one the model was built on; AddPendingPartition gives no item to format
// on a damaged disk.
TEST_F(Model, CreatePartitionRefusesDamagedAndChangedTables) {
  // Overlapping primaries: the second is dropped, its sectors untrusted.
  Disk(200000, {{0, 0x07, 2048, 20480}, {0, 0x0B, 20000, 30000}});
  CMBRPartitionManager& damaged = Load();
  const uint64_t sum = m_disk->Checksum();
  std::string why;
  // The first primary ends at 22527 and the dropped one claims 20000..49999. The request at 60000
  // is clear of both, so it can only be refused for the state of the table.
  EXPECT_EQ(damaged.CheckCreate(kFsNtfs, 60000, 20000, 1, &why), kErrInvalidParams);
  EXPECT_NE(why.find("the partition table is damaged"), std::string::npos) << why;
  EXPECT_EQ(damaged.CreatePartition(kFsNtfs, 60000, 20000, 1, '*'), kErrInvalidParams);
  EXPECT_EQ(damaged.AddPendingPartition(kFsNtfs, 60000, 20000, 1, '*'), nullptr);
  EXPECT_EQ(m_disk->Checksum(), sum);
  EXPECT_EQ(m_disk->WriteCalls(), 0);
  // The sound primary is met by the dropped one: not formatted.
  EXPECT_EQ(damaged.CheckFormat(2048, &why), kErrInvalidParams);
  EXPECT_NE(why.find("also claimed by a damaged part"), std::string::npos) << why;

  // A sound table that changes under the model.
  Disk(200000, {{0, 0x07, 2048, 20480}});
  // Load replaces the manager, so the reference `damaged` must not be used from here on.
  CMBRPartitionManager& stale = Load();
  EXPECT_EQ(stale.CheckFormat(2048, nullptr), 0);
  m_disk->Poke(0, TableSector({{0, 0x07, 2048, 20480}, {0, 0x83, 100000, 20000}}));
  const uint64_t changed = m_disk->Checksum();
  // 40000..59999 is free both in the model and in the new table, where the added partition starts
  // at 100000. The refusal therefore comes from the change alone and not from a conflict over
  // space.
  EXPECT_EQ(stale.CheckCreate(kFsNtfs, 40000, 20000, 1, &why), kErrInvalidParams);
  EXPECT_NE(why.find("changed since the disks were read"), std::string::npos) << why;
  EXPECT_EQ(stale.CreatePartition(kFsNtfs, 40000, 20000, 1, '*'), kErrInvalidParams);
  // The partition at 2048 is the same in both tables, yet a changed table stops the format too.
  // `why` may be null when the caller doesn't want the reason.
  EXPECT_EQ(stale.CheckFormat(2048, nullptr), kErrInvalidParams);
  EXPECT_EQ(m_disk->Checksum(), changed);
  EXPECT_EQ(m_disk->WriteCalls(), 0);
}

// A model planned on a reading that could not be trusted (the chain was
// being written then) is planned again on the table read under the lock:
// the create and the format decide on that reading alone.
TEST_F(Model, APlanOnAnUntrustedReadingIsMadeAgainOnTheTableReadNow) {
  // The extended partition's first EBR has no boot signature yet.
  Disk(200000, {{0, 0x07, 2048, 20480}, {0, 0x0F, 40000, 60000}});
  CMBRPartitionManager& torn = Load();
  ASSERT_FALSE(m_item->IsTableTrusted());
  // The chain is completed without a new Load, so the model still holds the untrusted reading
  // while the disk now has a sound table.
  Ebr(40000, {{0, 0x07, 63, 30000}});
  std::string why;
  EXPECT_EQ(torn.CheckFormat(2048, &why), 0) << why;
  // 120000..139999 lies behind the container, which ends at 99999, so the request is good on the
  // table as it is now.
  EXPECT_EQ(torn.CheckCreate(kFsNtfs, 120000, 20000, 1, &why), 0) << why;
  std::unique_ptr<IPartitionManagerItemInterface> pending(
      torn.AddPendingPartition(kFsNtfs, 120000, 20000, 1, '*'));
  EXPECT_NE(pending, nullptr);
  // The space the logical now holds is no longer free.
  EXPECT_EQ(torn.CheckCreate(kFsNtfs, 45000, 10000, 1, &why), kErrInvalidParams);
  // The logical now covers 40063..70062 and the request asks for 45000..54999. The untrusted model
  // didn't know of this logical, so the refusal must come from the fresh reading.
  EXPECT_NE(why.find("not unallocated"), std::string::npos) << why;
  EXPECT_EQ(m_disk->WriteCalls(), 0);

  // Damaged under the lock too: refused as damaged.
  Disk(200000, {{0, 0x07, 2048, 20480}, {0, 0x0F, 40000, 60000}});
  CMBRPartitionManager& damaged = Load();
  // Disk made new memory, so sector 40000 is again without a signature. Reading anew helps only if
  // the table has become sound in the meantime.
  EXPECT_EQ(damaged.CheckCreate(kFsNtfs, 120000, 20000, 1, &why), kErrInvalidParams);
  EXPECT_NE(why.find("the partition table is damaged"), std::string::npos) << why;
  // A partition of the untrusted reading that the table now places
  // elsewhere is not formatted.
  Ebr(40000, {{0, 0x07, 63, 30000}});
  // The table is sound now, but the partition at 2048 has 10240 sectors instead of the 20480 the
  // model shows. An equal start is not enough: a format by the old length would run past its end.
  m_disk->Poke(0, TableSector({{0, 0x07, 2048, 10240}, {0, 0x0F, 40000, 60000}}));
  EXPECT_EQ(damaged.CheckFormat(2048, &why), kErrInvalidParams);
  EXPECT_NE(why.find("changed since the disks were read"), std::string::npos) << why;
}

}  // namespace
}  // namespace zt
