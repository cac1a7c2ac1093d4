// Behaviour of CFatFormat beyond a clean volume: boot sector fields, the
// read tests that move the FAT and the root past unreadable sectors, the
// refusals that happen before anything is written, and failures part way.
#include "format/fat/fat_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

#include "base/byte_order.h"
#include "base/error_table.h"
#include "fat_test_support.h"
#include "format/fat/fat_boot_code.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::test {
namespace {

// The FAT type, sector size and label stay at FatJob's defaults, which the tests below rely on
// being FAT32, 512 bytes and TESTVOL. The default size makes a 512 MiB volume with 4 KiB clusters,
// well above the 65,525 clusters FAT32 needs.
FatJob Fat32Job(uint64_t sectors = 1 << 20, uint32_t spc = 8) {
  FatJob job;
  job.sectors = sectors;
  job.sectorsPerCluster = spc;
  return job;
}

// Sectors count from the start of the partition, in the job's own sector size. A failed read is
// recorded without ending the test, so the caller goes on with a full-sized buffer and later
// checks may fail as well.
std::vector<uint8_t> ReadSector(FatImage& image, uint64_t sector) {
  std::vector<uint8_t> s(image.job().bytesPerSector);
  EXPECT_TRUE(image.ReadPartition(sector * s.size(), s.data(), s.size()));
  return s;
}

// The expected layout traces as follows: 4194304 - 32 - 2 * 4089 leaves 4186094 sectors, which is
// 523261 clusters of 8 and 6 over. The 6 join the reserved area, which makes it 38 and starts the
// data at sector 8216, a multiple of the cluster size.
TEST(FatFormat, Fat32BootRegion) {
  FatJob job = Fat32Job(4194304, 8);
  // Neither the start sector nor the head count follows from the volume's size, so finding them at
  // 0x1C and 0x1A shows that they were passed through.
  job.startSector = 2048;
  job.heads = 240;
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  const FatRun run = image.Format();
  ASSERT_EQ(run.rc, 0);
  EXPECT_EQ(run.reserved, 38u);
  EXPECT_EQ(run.fatSectors, 4089u);
  EXPECT_EQ(run.clusters, 523261u);
  EXPECT_EQ(run.rootCluster, 2u);

  const auto boot = ReadSector(image, 0);
  EXPECT_EQ(0, std::memcmp(boot.data(), "\xEB\x58\x90MSDOS5.0", 11));
  EXPECT_EQ(LoadLE16(&boot[0x0B]), 512);
  EXPECT_EQ(boot[0x0D], 8);
  EXPECT_EQ(LoadLE16(&boot[0x0E]), 38);
  EXPECT_EQ(boot[0x10], 2);
  // FAT32 has no fixed root directory, so this count is zero; the root is a cluster chain that
  // starts at the number in 0x2C.
  EXPECT_EQ(LoadLE16(&boot[0x11]), 0);
  EXPECT_EQ(boot[0x15], 0xF8);
  EXPECT_EQ(LoadLE16(&boot[0x18]), 63);
  EXPECT_EQ(LoadLE16(&boot[0x1A]), 240);
  EXPECT_EQ(LoadLE32(&boot[0x1C]), 2048u);
  EXPECT_EQ(LoadLE32(&boot[0x20]), 4194304u);
  EXPECT_EQ(LoadLE32(&boot[0x24]), 4089u);
  EXPECT_EQ(LoadLE32(&boot[0x2C]), 2u);
  EXPECT_EQ(LoadLE16(&boot[0x30]), 1);
  EXPECT_EQ(LoadLE16(&boot[0x32]), 6);
  EXPECT_EQ(boot[0x40], 0x80);
  EXPECT_EQ(boot[0x42], 0x29);
  // Label and type name stand side by side, 11 bytes from 0x47 and 8 from 0x52, both padded with
  // spaces, so one compare covers the two.
  EXPECT_EQ(0, std::memcmp(&boot[0x47], "TESTVOL    FAT32   ", 19));
  EXPECT_EQ(boot[510], 0x55);
  EXPECT_EQ(boot[511], 0xAA);
  // The boot program's message is in the sector, after the code.
  EXPECT_NE(std::search(boot.begin(), boot.end(), fat::kBootMessage,
                        fat::kBootMessage + std::strlen(fat::kBootMessage)),
            boot.end());

  EXPECT_EQ(ReadSector(image, 6), boot);  // backup
  const auto fsInfo = ReadSector(image, 1);
  EXPECT_EQ(LoadLE32(&fsInfo[0]), 0x41615252u);
  EXPECT_EQ(LoadLE32(&fsInfo[484]), 0x61417272u);
  // All clusters but the root's one are free, 523261 - 1, and the hint for the next free one is
  // the cluster after the root.
  EXPECT_EQ(LoadLE32(&fsInfo[488]), 523260u);
  EXPECT_EQ(LoadLE32(&fsInfo[492]), 3u);
  EXPECT_EQ(LoadLE32(&fsInfo[508]), 0xAA550000u);
  EXPECT_EQ(ReadSector(image, 7), fsInfo);
  const auto third = ReadSector(image, 2);
  EXPECT_EQ(third[510], 0x55);
  EXPECT_EQ(third[511], 0xAA);
  EXPECT_EQ(ReadSector(image, 8), third);
  EXPECT_EQ(ReadSector(image, 12)[510], 0x55);

  // The second FAT follows the first directly. Entries take 4 bytes, so offset 8 is cluster 2 and
  // offset 12 is cluster 3, the first free one. The low byte of entry 0 repeats the media byte
  // 0xF8 from the boot sector.
  for (uint64_t fatStart : {uint64_t{38}, uint64_t{38 + 4089}}) {
    const auto fat = ReadSector(image, fatStart);
    EXPECT_EQ(LoadLE32(&fat[0]), 0x0FFFFFF8u);
    EXPECT_EQ(LoadLE32(&fat[4]), 0x0FFFFFFFu);
    EXPECT_EQ(LoadLE32(&fat[8]), 0x0FFFFFFFu);  // root directory, one cluster
    EXPECT_EQ(LoadLE32(&fat[12]), 0u);
  }
  const auto root = ReadSector(image, 38 + 2 * 4089);
  // The twelfth byte is the attribute 0x08, which makes the entry a volume label and not a file.
  EXPECT_EQ(0, std::memcmp(root.data(), "TESTVOL    \x08", 12));
}

// The sector total has a 16-bit field at 0x13 and a 32-bit one at 0x20, and just one is filled:
// 65535 still fits the first, 65536 goes to the second. Both root directory sizes fill 32 sectors,
// as an entry takes 32 bytes: 512 * 32 / 512 and 4096 * 32 / 4096.
TEST(FatFormat, Fat16TotalSectorFieldsAndRootEntries) {
  const struct {
    int32_t bps;
    uint32_t spc;
    uint64_t sectors;
    uint16_t total16;
    uint32_t total32;
    uint16_t rootEntries;
  } cases[] = {
      {512, 2, 65535, 65535, 0, 512},
      {512, 2, 65536, 0, 65536, 512},
      {4096, 1, 30000, 30000, 0, 4096},
  };
  for (const auto& c : cases) {
    FatJob job;
    job.fatType = kFatType16;
    job.bytesPerSector = c.bps;
    job.sectorsPerCluster = c.spc;
    job.sectors = c.sectors;
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.Format().rc, 0) << c.sectors;
    const auto boot = ReadSector(image, 0);
    EXPECT_EQ(LoadLE16(&boot[0x13]), c.total16) << c.sectors;
    EXPECT_EQ(LoadLE32(&boot[0x20]), c.total32) << c.sectors;
    EXPECT_EQ(LoadLE16(&boot[0x11]), c.rootEntries) << c.sectors;
    EXPECT_EQ(0, std::memcmp(&boot[0x36], "FAT16   ", 8));
    // The jump passes over the parameter block, which is shorter than on FAT32: 2 + 0x3C lands at
    // 0x3E, where FAT32's 2 + 0x58 lands at 0x5A.
    EXPECT_EQ(0, std::memcmp(boot.data(), "\xEB\x3C\x90", 3));
    const auto fat = ReadSector(image, 1);
    // Two 16-bit entries are read as one number, 0xFFF8 with the media byte and then 0xFFFF.
    EXPECT_EQ(LoadLE32(&fat[0]), 0xFFFFFFF8u);
  }
}

// From 32067 sectors, 1 reserved, 2 * 12 FAT and 32 root directory sectors are taken off. The
// 32010 left give 4001 clusters of 8, with 2 sectors over.
TEST(FatFormat, Fat12FirstFatBytes) {
  FatJob job;
  job.fatType = kFatType12;
  job.sectors = 32067;
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  const FatRun run = image.Format();
  ASSERT_EQ(run.rc, 0);
  EXPECT_EQ(run.fatSectors, 12u);
  EXPECT_EQ(run.clusters, 4001u);
  const auto fat = ReadSector(image, 1);
  // Entries take 12 bits, so 0xFF8 and 0xFFF pack into the bytes F8 FF FF. The zero after them
  // begins entry 2, which is free because the root directory lies outside the clusters.
  EXPECT_EQ(0, std::memcmp(fat.data(), "\xF8\xFF\xFF\x00", 4));
  EXPECT_EQ(0, std::memcmp(&ReadSector(image, 0)[0x36], "FAT12   ", 8));
}

// The boot sector and the root directory each hold the label, and they differ when there is none:
// the boot sector says NO NAME, while the root starts with a zero byte, which ends a FAT
// directory. Short labels are padded to 11 characters and keep their case.
TEST(FatFormat, Labels) {
  const struct {
    const char* label;
    std::string rootName;
    const char* bootLabel;
  } cases[] = {
      {"ELEVENCHARS", "ELEVENCHARS", "ELEVENCHARS"},
      {"abc", "abc        ", "abc        "},
      // No name: no label entry at all (a blank label is invalid).
      {"", std::string(11, '\0'), "NO NAME    "},
  };
  for (const auto& c : cases) {
    FatJob job = Fat32Job();
    job.label = c.label;
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    const FatRun run = image.Format();
    ASSERT_EQ(run.rc, 0);
    const auto boot = ReadSector(image, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&boot[0x47]), 11), c.bootLabel);
    // This is the start of cluster 2, where the root lies as long as that cluster can be read.
    const auto root = ReadSector(image, run.reserved + 2 * run.fatSectors);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data()), 11), c.rootName);
    EXPECT_EQ(root[11], c.label[0] ? 0x08 : 0x00);
    if (c.label[0]) {
      EXPECT_NE(LoadLE16(&root[0x18]), 0);  // write date
    }
    std::string report;
    EXPECT_TRUE(FsckFatClean(image.path(), &report)) << c.label << "\n" << report;
  }
}

// The serial number is the four bytes at 0x43. The same image and job are used twice, so nothing
// in the request explains a difference.
TEST(FatFormat, SerialChangesFromOneFormatToTheNext) {
  FatImage image(Fat32Job());
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.Format().rc, 0);
  const uint32_t first = LoadLE32(&ReadSector(image, 0)[0x43]);
  // The pause keeps the formats at least 3 ms apart; the test promises nothing for formats closer
  // together.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  ASSERT_EQ(image.Format().rc, 0);
  EXPECT_NE(LoadLE32(&ReadSector(image, 0)[0x43]), first);
}

TEST(FatFormat, UnreadableClusterTwoMovesTheRoot) {
  FatJob job = Fat32Job();
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  // PlannedLayout gets the job but not the device, so it gives the layout for a disk without bad
  // sectors. The bad sector chosen from it lies past both FATs and leaves them where they were
  // planned.
  const FatRun plan = PlannedLayout(job);
  const uint64_t dataStart = plan.reserved + 2 * uint64_t{plan.fatSectors};
  image.device().badReads = {dataStart + 3};  // a sector inside cluster 2
  const FatRun run = image.Format();
  ASSERT_EQ(run.rc, 0);
  EXPECT_EQ(run.rootCluster, 3u);
  const auto boot = ReadSector(image, 0);
  EXPECT_EQ(LoadLE32(&boot[0x2C]), 3u);
  // Cluster 2 is marked bad and cluster 3 ends the root's chain of one, so cluster 4 is the next
  // free one.
  const auto fat = ReadSector(image, plan.reserved);
  EXPECT_EQ(LoadLE32(&fat[8]), 0x0FFFFFF7u);
  EXPECT_EQ(LoadLE32(&fat[12]), 0x0FFFFFFFu);
  const auto fsInfo = ReadSector(image, 1);
  EXPECT_EQ(LoadLE32(&fsInfo[492]), 4u);
  // The bad cluster is not free either.
  EXPECT_EQ(LoadLE32(&fsInfo[488]), run.clusters - 2);
  // Cluster 3 starts 8 sectors, one cluster, after cluster 2.
  EXPECT_EQ(0, std::memcmp(ReadSector(image, dataStart + 8).data(), "TESTVOL", 7));
  std::string report;
  EXPECT_TRUE(FsckFatClean(image.path(), &report)) << report;
}

TEST(FatFormat, UnreadableFatSectorGrowsTheReservedArea) {
  FatJob job = Fat32Job();
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  const FatRun plan = PlannedLayout(job);
  // Sector 35 lies in the first FAT until the reserved area passes it.
  image.device().badReads = {35};
  const FatRun run = image.Format();
  ASSERT_EQ(run.rc, 0);
  // The FATs move but keep their planned length. The room comes from the data area, so the cluster
  // count cannot grow beyond what they cover.
  EXPECT_EQ(run.fatSectors, plan.fatSectors);
  // Sectors 0 to 35 make 36, the smallest reserved area that takes in the bad sector.
  EXPECT_GE(run.reserved, 36u);
  EXPECT_EQ(LoadLE16(&ReadSector(image, 0)[0x0E]), run.reserved);
  std::string report;
  EXPECT_TRUE(FsckFatClean(image.path(), &report)) << report;
}

TEST(FatFormat, NoReadableDataClusterFails) {
  // With one-sector clusters this size still gives more than 65,525 of them, so it is accepted as
  // FAT32 and the format gets as far as looking for a root cluster.
  FatJob job = Fat32Job(140000, 1);
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  const FatRun plan = PlannedLayout(job);
  image.device().failReadsFrom = plan.reserved + 2 * uint64_t{plan.fatSectors};
  const FatRun run = image.Format();
  EXPECT_EQ(run.rc, kErrFormatFat);
  // The last cluster tried is the cause.
  EXPECT_EQ(run.failure.call, FormatFailure::Call::kRead);
  EXPECT_EQ(run.failure.left, FormatFailure::Left::kOldVolumeCleared);
  EXPECT_GE(run.failure.sector + run.failure.sectors, image.device().failReadsFrom);
  // The old volume was cleared before the data area was tried; nothing of
  // a new one was written.
  EXPECT_EQ(image.device().writeCalls, 0u);
  EXPECT_EQ(ReadSector(image, 0)[510], 0);
}

TEST(FatFormat, FailedDeviceCheckWritesNothing) {
  FatImage image(Fat32Job());
  ASSERT_TRUE(image.ok());
  image.device().badReads = {7};  // in the backup boot region
  EXPECT_EQ(image.Format().rc, kErrFormatFat);
  // Zeroing is counted apart from writing, so both counts are needed to show an untouched disk.
  EXPECT_EQ(image.device().writeCalls + image.device().zeroCalls, 0u);
}

// The boot sector is written only after everything else is flushed, and
// a failed flush fails the format: a format cut short at any flush leaves
// either no boot sector or a whole volume, never success.
TEST(FatFormat, FailedFlushFailsAndLeavesNoBootSectorBeforeTheLast) {
  const struct {
    // Flushes count from 0: the first follows the clearing, the second comes before the boot
    // sectors and the third after them.
    size_t failedFlush;
    bool fatHeadWritten;
    bool bootWritten;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failedFlush);
    FatJob job = Fat32Job();
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    const FatRun plan = PlannedLayout(job);
    image.device().failFlushes = {c.failedFlush};
    EXPECT_EQ(image.Format().rc, kErrFormatFat);
    // The failed flush is counted too, so this shows that the format stops there and does not try
    // another.
    EXPECT_EQ(image.device().flushes.size(), c.failedFlush + 1);
    EXPECT_EQ(ReadSector(image, 0)[510], c.bootWritten ? 0x55 : 0);
    EXPECT_EQ(ReadSector(image, 6)[510], c.bootWritten ? 0x55 : 0);
    EXPECT_EQ(LoadLE32(&ReadSector(image, plan.reserved)[0]), c.fatHeadWritten ? 0x0FFFFFF8u : 0u);
  }
}

// A failed call is named: what it was, the sectors it covered, in sectors
// of the whole disk, the system's error, and what the partition holds by
// then.
TEST(FatFormat, FailedCallIsNamedWithWhatItLeft) {
  using Call = FormatFailure::Call;
  using Left = FormatFailure::Left;
  // A start other than 0 makes sectors of the disk differ from sectors of the partition, so mixing
  // them up would show.
  constexpr uint64_t kStart = 2048;
  const uint64_t sectors = 1 << 20;
  const struct Case {
    const char* where;
    uint64_t badRead;    // in the partition; UINT64_MAX: none
    uint64_t badWrite;   // in the partition; UINT64_MAX: none
    size_t failedFlush;  // SIZE_MAX: none
    Call call;
    // The range is that of the whole call, not the bad sector alone: bad sector 7 fails a read of
    // 3 sectors from 6, reported as 2048 + 6. A count of 0 leaves the length unchecked, and a
    // flush reports sector 0.
    uint64_t sector, count;  // on the disk
    Left left;
  } cases[] = {
      {"backup boot region unreadable", 7, UINT64_MAX, SIZE_MAX, Call::kRead, kStart + 6, 3,
       Left::kNothingWritten},
      {"boot region refuses the clearing", UINT64_MAX, 0, SIZE_MAX, Call::kZero, kStart, 0,
       Left::kOldVolumeTouched},
      {"last sector refuses the clearing", UINT64_MAX, sectors - 1, SIZE_MAX, Call::kZero,
       kStart + sectors - 1, 1, Left::kOldVolumeCleared},
      {"flush after the clearing", UINT64_MAX, UINT64_MAX, 0, Call::kFlush, 0, 0,
       Left::kOldVolumeCleared},
      {"flush before the boot sectors", UINT64_MAX, UINT64_MAX, 1, Call::kFlush, 0, 0,
       Left::kOldVolumeCleared},
      {"last flush", UINT64_MAX, UINT64_MAX, 2, Call::kFlush, 0, 0, Left::kNewVolumeUnsure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    FatJob job = Fat32Job(sectors);
    job.startSector = kStart;
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    // The device's sector 0 is the partition's; the failure counts from the
    // disk's.
    if (c.badRead != UINT64_MAX) image.device().badReads = {c.badRead};
    // A bad write sector also refuses zeroing, which is how the two kZero cases come about.
    if (c.badWrite != UINT64_MAX) image.device().badWrites = {c.badWrite};
    if (c.failedFlush != SIZE_MAX) image.device().failFlushes = {c.failedFlush};
    const FatRun run = image.Format();
    EXPECT_EQ(run.rc, kErrFormatFat);
    EXPECT_EQ(run.failure.call, c.call);
    EXPECT_EQ(run.failure.error, static_cast<uint32_t>(EIO));
    EXPECT_EQ(run.failure.left, c.left);
    EXPECT_EQ(run.failure.sector, c.sector);
    if (c.count != 0) {
      EXPECT_EQ(run.failure.sectors, c.count);
    }
  }
  // A refusal before any call names none.
  FatImage image(Fat32Job(1000));
  ASSERT_TRUE(image.ok());
  // Too few sectors for FAT32, so both runs are refused; the first is checked for its code, the
  // second for its empty failure.
  EXPECT_NE(image.Format().rc, 0);
  EXPECT_FALSE(image.Format().failure.Happened());
}

// The old volume's boot sectors are zeroed and flushed before anything
// else; all zeroing comes before the first write; the backup boot sector
// and then the boot sector are the last writes, after a flush.
TEST(FatFormat, WriteOrderClearsFirstAndWritesTheBootSectorsLast) {
  FatJob job = Fat32Job();
  FatImage image(job);
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.Format().rc, 0);
  // The log holds zeroings and writes in order, and each flush is recorded as the number of
  // transfers before it. So {2, n - 2, n} means one flush after the two clearings, one before the
  // two boot sector writes and one at the end.
  const auto& x = image.device().transfers;
  const size_t n = x.size();
  // With fewer entries the fixed indexes and n - 2 below would run out of range, so the test must
  // stop here.
  ASSERT_GE(n, 4u);
  EXPECT_TRUE(x[0].zero);
  EXPECT_EQ(x[0].first, 0u);
  EXPECT_TRUE(x[1].zero);
  EXPECT_EQ(x[1].first, job.sectors - 1);
  EXPECT_EQ(image.device().flushes, (std::vector<size_t>{2, n - 2, n}));
  bool written = false;
  // The last two transfers are checked on their own below. Once set, written stays true, so a
  // zeroing anywhere after the first write is caught.
  for (size_t i = 0; i + 2 < n; ++i) {
    if (!x[i].zero) written = true;
    EXPECT_FALSE(written && x[i].zero) << "zeroing after a write at " << x[i].first;
  }
  EXPECT_FALSE(x[n - 2].zero);
  EXPECT_EQ(x[n - 2].first, 6u);
  EXPECT_FALSE(x[n - 1].zero);
  EXPECT_EQ(x[n - 1].first, 0u);
  std::string report;
  EXPECT_TRUE(FsckFatClean(image.path(), &report)) << report;
}

// A volume whose cluster count does not fit the FAT type is refused before
// anything is written.
TEST(FatFormat, ClusterCountOutsideTheFatTypeIsRefused) {
  const struct {
    uint32_t fatType;
    uint32_t spc;
    uint64_t sectors;
    // The two codes name FAT32 but are returned for FAT12 and FAT16 as well.
    int32_t rc;
  } cases[] = {
      {kFatType32, 8, 65525 * 8, kErrTooSmallForFat32},
      {kFatType32, 1, 60000, kErrTooSmallForFat32},
      {kFatType32, 8, 0xFFFFFF7F, kErrTooBigForFat32},
      {kFatType32, 1, 300000000, kErrTooBigForFat32},
      {kFatType16, 8, 20000, kErrTooSmallForFat32},
      {kFatType16, 1, 100000, kErrTooBigForFat32},
      {kFatType12, 1, 10000, kErrTooBigForFat32},
      {kFatType12, 1, 34, kErrTooSmallForFat32},
  };
  // 65525 * 8 sectors would be just enough for FAT32 if all were data, but the reserved area and
  // FATs take their share. The 34-sector FAT12 volume loses 1 reserved and 32 root directory
  // sectors, and the one left cannot hold two FATs, let alone a cluster.
  for (const auto& c : cases) {
    FatJob job;
    job.fatType = c.fatType;
    job.sectorsPerCluster = c.spc;
    job.sectors = c.sectors;
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.Format().rc, c.rc) << c.fatType << " " << c.sectors;
    EXPECT_EQ(image.device().writeCalls + image.device().zeroCalls, 0u) << c.sectors;
  }
}

TEST(FatFormat, InvalidRequestsFail) {
  const struct {
    uint32_t fatType;
    int32_t bps;
    // The boot sector keeps this in the single byte at 0x0D, where 256 would become 0.
    uint32_t spc;
    uint64_t sectors;
  } cases[] = {
      {kFatType32, 512, 0, 1 << 20},    // "512Bytes" on a 4K drive gives 0
      {kFatType32, 512, 8, 0},          // no sectors
      {kFatType32, 512, 3, 1 << 20},    // not a power of two
      {kFatType32, 512, 256, 1 << 22},  // does not fit the byte field
      {1, 512, 8, 1 << 20},             // unknown FAT type
      {5, 512, 8, 1 << 20},
      {kFatType32, 1024 * 8, 1, 1 << 18},  // sector size FAT cannot describe
  };
  for (const auto& c : cases) {
    FatJob job;
    job.fatType = c.fatType;
    job.bytesPerSector = c.bps;
    job.sectorsPerCluster = c.spc;
    job.sectors = c.sectors;
    FatImage image(job);
    ASSERT_TRUE(image.ok());
    // These requests get the general code, not the too small or too big one, even with no sectors
    // at all.
    EXPECT_EQ(image.Format().rc, kErrFormatFat) << c.fatType << " " << c.spc;
    EXPECT_EQ(image.device().writeCalls + image.device().zeroCalls, 0u);
  }
}

TEST(FatFormat, UnknownDiskFails) {
  TempDir dir;
  const std::string path = dir.File("d.img");
  ASSERT_TRUE(MakeSparseFile(path, uint64_t{1} << 29));
  // The partition keeps a bare pointer to the device, so the device is declared first and
  // destroyed last.
  ImageDevice device(path, 0);
  FakePartition partition(&device, 0, 1 << 20, 512, 7);
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = 8;
  request.totalSectors = 1 << 20;
  request.fatType = kFatType32;
  // The partition reports disk 7, but this lookup finds no disk for any number.
  CFatFormat formatter(&request, [](int32_t) -> IDiskManagerItemInterface* { return nullptr; });
  EXPECT_EQ(formatter.Format(), kErrFormatFat);
  EXPECT_EQ(device.writeCalls + device.zeroCalls, 0u);
}

// Throws from the first WriteSectors call; everything else is inherited from ImageDevice. It
// stands for running out of memory in the middle of a format, which must come back as an error
// code and not leave Format as an exception.
class ThrowingDevice : public ImageDevice {
 public:
  using ImageDevice::ImageDevice;
  uint32_t WriteSectors(const void*, uint64_t, int32_t, int32_t) override {
    throw std::bad_alloc();
  }
};

TEST(FatFormat, ExceptionBecomesFailure) {
  TempDir dir;
  const std::string path = dir.File("d.img");
  ASSERT_TRUE(MakeSparseFile(path, uint64_t{1} << 29));
  ThrowingDevice device(path, 0);
  FakePartition partition(&device, 0, 1 << 20, 512, 0);
  FakeDisk disk;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = 8;
  request.totalSectors = 1 << 20;
  request.fatType = kFatType32;
  // The lookup ignores the number and returns a pointer to the local disk, which therefore has to
  // outlive the formatter.
  CFatFormat formatter(&request, [&disk](int32_t) -> IDiskManagerItemInterface* { return &disk; });
  EXPECT_EQ(formatter.Format(), kErrFormatFat);
}

TEST(FatFormat, ProgressEndsAtTheTotal) {
  TempDir dir;
  const std::string path = dir.File("d.img");
  ASSERT_TRUE(MakeSparseFile(path, uint64_t{1} << 30));
  ImageDevice device(path, 0);
  FakePartition partition(&device, 0, 1 << 21, 512, 0);
  FakeDisk disk;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = 8;
  request.totalSectors = 1 << 21;
  request.fatType = kFatType32;
  CFatFormat formatter(&request, [&disk](int32_t) -> IDiskManagerItemInterface* { return &disk; });
  uint64_t lastDone = 0, lastTotal = 0, calls = 0;
  formatter.SetProgressCallback([&](uint64_t done, uint64_t total) {
    // Progress may stand still between calls but must not go back.
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
    ++calls;
  });
  ASSERT_EQ(formatter.Format(), 0);
  EXPECT_GT(calls, 2u);
  EXPECT_EQ(lastDone, lastTotal);
  // The total is in bytes and covers the reserved area, both FATs and the root's one cluster of 8
  // sectors. The rest of the data area is not part of it.
  EXPECT_EQ(lastTotal, (uint64_t{formatter.GetReservedSectors()} +
                        2 * uint64_t{formatter.GetFatSectors()} + 8) *
                           512);
}

}  // namespace
}  // namespace zt::test
