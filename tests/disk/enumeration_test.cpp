// The disk list over named image files: which drives are listed, which are
// left out untouched, blank drives initialised, sizes and sector sizes, and
// the reasons a front end can show for drives that could not be opened.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_geometry.h"
#include "disk/disk_type.h"
#include "disk/mount_point_list.h"
#include "partition/disk_manager.h"
#include "partition/mbr_disk_manager_item.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

using test::Checksum;
using test::ReadBytes;
using test::Shell;
using test::WriteBytes;

// Each test builds image files, names them with UseDrives, calls Refresh on the shared
// DiskManager, and then compares the disk items, the MountPointList and the bytes in the images.
// That order matters: Refresh reads the drives, may write an MBR to blank ones, and brings the
// volume list up to date. A drive's number is its position in the named list, counted from 0, so a
// drive that is left out leaves a gap. The fixture empties the shared lists after each test.
constexpr uint64_t kMiB = 1 << 20;

// A hand-made MBR: slot 0 holds one partition; everything else is zero.
void WriteSinglePartitionMbr(const std::string& image, uint32_t signature, uint8_t type,
                             uint32_t start, uint32_t count) {
  // Start and count are in sectors of the disk, whatever their size. The MBR itself fills 512
  // bytes, also on a disk with 4096-byte sectors.
  std::vector<uint8_t> s(512, 0);
  StoreLE32(&s[440], signature);
  s[446 + 4] = type;
  StoreLE32(&s[446 + 8], start);
  StoreLE32(&s[446 + 12], count);
  s[510] = 0x55;
  s[511] = 0xAA;
  WriteBytes(image, 0, s);
}

class EnumerationTest : public ::testing::Test {
 protected:
  // Runs once for the suite and just remembers a missing tool; SetUp then skips each test. The
  // pointer refers to a string literal, so it stays valid.
  static void SetUpTestSuite() {
    for (const char* tool : {"sfdisk", "mkfs.fat", "mkfs.ext4"}) {
      if (!test::HaveTool(tool)) m_missing = tool;
    }
  }
  void SetUp() override {
    if (m_missing != nullptr) GTEST_SKIP() << m_missing << " is not installed";
  }
  // Also runs after a failed ASSERT. The manager and the drive list outlive the test, so without
  // the second Refresh they would still hold items for this test's images.
  void TearDown() override {
    test::UseDrives({});
    DiskManager::Instance().Refresh();
  }

  // The script passes through the shell's printf, which turns the two characters \n into a line
  // break. A single quote or a percent sign in it would be taken by the shell or by printf. The
  // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Sfdisk(const std::string& name, uint64_t bytes, const std::string& script) {
    std::string p = m_dir.MakeImage(name, bytes);
    std::string out;
    EXPECT_EQ(Shell("printf '" + script + "' | sfdisk -q '" + p + "'", &out), 0) << out;
    return p;
  }

  test::TempDir m_dir;
  static const char* m_missing;
};
const char* EnumerationTest::m_missing = nullptr;

// The eleven drives are numbered 0 to 10 in the order of the UseDrives call. The numbers checked
// below are those positions, so adding a drive in the middle shifts them.
TEST_F(EnumerationTest, ListsUsableDrivesAndLeavesTheRestUntouched) {
  const std::string mbr =
      Sfdisk("mbr.img", 64 * kMiB,
             "label: dos\\n2048,20480,c\\n22528,40960,5\\n24576,8192,7\\n34816,8192,83\\n");
  const std::string missing = m_dir.path() + "/missing.img";
  const std::string blank1 = m_dir.MakeImage("blank1.img", 16 * kMiB);
  const std::string blank2 = m_dir.MakeImage("blank2.img", 16 * kMiB);
  const std::string fat = m_dir.MakeImage("fat.img", 32 * kMiB);
  ASSERT_EQ(Shell("mkfs.fat -n WHOLEFAT '" + fat + "'"), 0);
  const std::string ext4 = m_dir.MakeImage("ext4.img", 32 * kMiB);
  ASSERT_EQ(Shell("mkfs.ext4 -q -F '" + ext4 + "'"), 0);
  const std::string gpt = Sfdisk("gpt.img", 32 * kMiB, "label: gpt\\n2048,8192\\n");
  const std::string sector4k = m_dir.MakeImage("sector4k.img", 64 * kMiB);
  // Sector 256 of 4096 bytes is byte 1 MiB. If the start were counted in 512-byte sectors, it
  // would point to 128 KiB.
  WriteSinglePartitionMbr(sector4k, 0x11223344, 0x0C, 256, 2000);
  const std::string removableGpt = Sfdisk("rgpt.img", 32 * kMiB, "label: gpt\\n2048,8192\\n");
  const std::string zeroSig = Sfdisk("zerosig.img", 32 * kMiB, "label: dos\\n2048,8192,7\\n");
  // sfdisk writes a signature of its own, so it is cleared afterwards. The table still lists a
  // partition, which keeps the drive from being treated as blank.
  WriteBytes(zeroSig, 440, {0, 0, 0, 0});
  const std::string floppy = m_dir.MakeImage("floppy.img", 8 * kMiB);
  ASSERT_EQ(Shell("mkfs.fat -n FLOPPY '" + floppy + "'"), 0);

  // Holds both drives that are left out and drives that are listed without being written. The
  // blank images are missing because they do change.
  const std::string untouched[] = {fat, ext4, gpt, removableGpt, zeroSig, floppy};
  std::vector<std::string> sums;
  // Must come before Refresh, the step that could write.
  for (const std::string& p : untouched) sums.push_back(Checksum(p));

  test::UseDrives({mbr, missing, blank1, blank2, fat, ext4, gpt, sector4k + ",sector=4096",
                   removableGpt + ",removable", zeroSig, floppy + ",removable"});
  DiskManager& disks = DiskManager::Instance();
  disks.Refresh();

  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < disks.GetDiskCount(); ++i)
    numbers.push_back(disks.GetDiskItem(i)->GetDiskNumber());
  // Missing are 1 (no such file), 4 and 5 (a file system on a whole fixed disk) and 6 (GPT on a
  // fixed disk).
  EXPECT_EQ(numbers, (std::vector<int32_t>{0, 2, 3, 7, 8, 9, 10}));
  // GetDiskItem takes an index into the listed drives, FindDiskItem a drive number. Here index 1
  // is drive 2, while number 1 finds nothing.
  EXPECT_EQ(disks.GetDiskItem(disks.GetDiskCount()), nullptr);
  EXPECT_EQ(disks.GetDiskItem(-1), nullptr);
  for (int32_t n : {1, 4, 5, 6, 11, 200}) EXPECT_EQ(disks.FindDiskItem(n), nullptr) << n;

  // Left out means not written: every byte is as it was.
  for (size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(Checksum(untouched[i]), sums[i]) << i;

  const std::vector<std::string> problems = disks.LastProbeProblems();
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      missing + ": cannot open: No such file or directory"),
            problems.end());

  IDiskManagerItemInterface* d0 = disks.FindDiskItem(0);
  ASSERT_NE(d0, nullptr);
  EXPECT_EQ(d0->GetDiskType(), kDiskTypeMbr);
  EXPECT_EQ(d0->GetTotalSectors(), 64 * kMiB / 512);
  EXPECT_EQ(d0->GetLastSector(), 64 * kMiB / 512 - 1);
  EXPECT_EQ(d0->GetFirstSector(), 0u);
  EXPECT_EQ(d0->GetBytesPerSector(), 512);
  auto* geometry = dynamic_cast<IDiskGeometry*>(d0);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->GetTracksPerCylinder(), 255);
  EXPECT_EQ(geometry->GetSectorsPerTrack(), 63);
  std::vector<PartitionLayoutRecord> parts;
  ASSERT_EQ(d0->ListPartitions(parts), 0);
  // The table has four lines, but the extended partition is only a container and is not returned.
  // The logical ones inside it count from 5.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].startSector, 2048u);
  EXPECT_EQ(parts[1].partitionNumber, 5);
  EXPECT_EQ(parts[2].partitionNumber, 6);

  // Blank drives got an empty MBR with signatures of different seeds.
  uint32_t signatures[2];
  int k = 0;
  for (const std::string& p : {blank1, blank2}) {
    const std::vector<uint8_t> s0 = ReadBytes(p, 0, 512);
    EXPECT_EQ(s0[510], 0x55);
    EXPECT_EQ(s0[511], 0xAA);
    signatures[k] = LoadLE32(&s0[440]);
    EXPECT_GE(signatures[k], 4096u);
    EXPECT_LE(signatures[k], 268439551u);
    // The image was all zero, and initialisation adds no boot code of its own.
    EXPECT_TRUE(std::all_of(s0.begin(), s0.begin() + 440, [](uint8_t b) { return b == 0; }));
    ++k;
  }
  EXPECT_NE(signatures[0], signatures[1]);
  IDiskManagerItemInterface* d2 = disks.FindDiskItem(2);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->GetDiskType(), kDiskTypeMbr);
  // The item must hold the table as written to the image, not the empty sector found before.
  EXPECT_EQ(dynamic_cast<CMBRDiskManagerItem*>(d2)->GetLayoutDevice().GetDiskSignature(),
            signatures[0]);

  IDiskManagerItemInterface* d7 = disks.FindDiskItem(7);
  ASSERT_NE(d7, nullptr);
  EXPECT_EQ(d7->GetBytesPerSector(), 4096);
  EXPECT_EQ(d7->GetTotalSectors(), 64 * kMiB / 4096);
  // The vector still holds the three records of drive 0; a size of 1 afterwards shows that
  // ListPartitions replaces its content.
  ASSERT_EQ(d7->ListPartitions(parts), 0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].startSector, 256u);
  EXPECT_EQ(parts[0].sectorCount, 2000u);

  EXPECT_EQ(disks.FindDiskItem(8)->GetDiskType(), kDiskTypeRemovableMedia);
  EXPECT_EQ(disks.FindDiskItem(9)->GetDiskType(), kDiskTypeMbr);
  ASSERT_EQ(disks.FindDiskItem(9)->ListPartitions(parts), 0);
  EXPECT_EQ(parts.size(), 1u);

  // The superfloppy is one volume; its boot code is not a table.
  auto* d10 = dynamic_cast<CMBRDiskManagerItem*>(disks.FindDiskItem(10));
  ASSERT_NE(d10, nullptr);
  EXPECT_EQ(d10->GetDiskType(), kDiskTypeRemovableMedia);
  EXPECT_TRUE(d10->HasWholeDiskVolume());
  ASSERT_EQ(d10->ListPartitions(parts), 0);
  EXPECT_TRUE(parts.empty());
  const MountedVolumeRecord* whole = MountPointList::Instance().FindRecord(10, 0);
  ASSERT_NE(whole, nullptr);
  // The volume starts at offset 0 and is as long as the medium.
  EXPECT_EQ(whole->length, static_cast<int64_t>(8 * kMiB));
  EXPECT_EQ(std::string(whole->volumePath), floppy + "@0");
  EXPECT_EQ(whole->driveLetter, '*');
}

// Boot code without a signature or table is still blank: it gets an MBR
// around its boot code, which stays as it was.
TEST_F(EnumerationTest, InitialisationKeepsTheBootCode) {
  const std::string image = m_dir.MakeImage("bootcode.img", 16 * kMiB);
  std::vector<uint8_t> code(440);
  // The values run from 0x90 to 0x96 and are never zero, so a cleared byte would show.
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(0x90 + i % 7);
  WriteBytes(image, 0, code);
  test::UseDrives({image});
  DiskManager::Instance().Refresh();
  ASSERT_NE(DiskManager::Instance().FindDiskItem(0), nullptr);
  const std::vector<uint8_t> s0 = ReadBytes(image, 0, 4096);
  EXPECT_TRUE(std::equal(code.begin(), code.end(), s0.begin()));
  EXPECT_NE(LoadLE32(&s0[440]), 0u);
  EXPECT_EQ(s0[444], 0);
  EXPECT_EQ(s0[445], 0);
  EXPECT_TRUE(std::all_of(s0.begin() + 446, s0.begin() + 510, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(s0[510], 0x55);
  EXPECT_EQ(s0[511], 0xAA);
  EXPECT_TRUE(std::all_of(s0.begin() + 512, s0.end(), [](uint8_t b) { return b == 0; }));
  // Listing again writes nothing more.
  const std::string sum = Checksum(image);
  // The first sector now has a nonzero signature and 55 AA, so it no longer counts as blank.
  DiskManager::Instance().Refresh();
  EXPECT_EQ(Checksum(image), sum);
}

// A blank disk that another program has locked (a partitioning tool about
// to write it) is listed but not initialised; once the lock is gone, the
// next listing initialises it.
TEST_F(EnumerationTest, BlankDiskLockedByAnotherProgramIsNotInitialised) {
  const std::string image = m_dir.MakeImage("lockedblank.img", 16 * kMiB);
  // A flock belongs to the open file description, so this separate open conflicts with the
  // manager's own, just as another process would. A read-only descriptor is enough to take the
  // exclusive lock.
  const int other = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  test::UseDrives({image});
  DiskManager::Instance().Refresh();
  EXPECT_NE(DiskManager::Instance().FindDiskItem(0), nullptr);
  std::vector<uint8_t> s0 = ReadBytes(image, 0, 512);
  EXPECT_TRUE(std::all_of(s0.begin(), s0.end(), [](uint8_t b) { return b == 0; }));
  ::close(other);
  // Closing the descriptor released the lock, so this Refresh may write.
  DiskManager::Instance().Refresh();
  s0 = ReadBytes(image, 0, 512);
  EXPECT_NE(LoadLE32(&s0[440]), 0u);
  EXPECT_EQ(s0[510], 0x55);
}

// Findings of the table reader reach the front end as "path: what" lines.
TEST_F(EnumerationTest, TableProblemsAreReportedWithTheDrivePath) {
  const std::string image = Sfdisk("loopchain.img", 64 * kMiB,
                                   "label: dos\\n22528,40960,5\\n24576,8192,7\\n34816,8192,83\\n");
  // The second EBR (at 32768) links back to the first: a chain that loops.
  std::vector<uint8_t> link(16, 0);
  link[4] = 0x05;
  // The extended partition starts at 22528 and links count from there, so 0 means sector 22528
  // again.
  StoreLE32(&link[8], 0);  // relative to the extended partition: the first EBR
  StoreLE32(&link[12], 2048 + 8192);
  // The link is the second entry of the EBR, hence 446 + 16. The factor is 64 bits wide so that
  // the byte offset cannot overflow.
  WriteBytes(image, 32768ull * 512 + 446 + 16, link);
  test::UseDrives({image});
  DiskManager& disks = DiskManager::Instance();
  disks.Refresh();
  // A broken chain is reported, but the drive stays in the list.
  ASSERT_NE(disks.FindDiskItem(0), nullptr);
  const std::vector<std::string> problems = disks.LastProbeProblems();
  ASSERT_FALSE(problems.empty());
  for (const std::string& p : problems) EXPECT_EQ(p.rfind(image + ": ", 0), 0u) << p;
}

TEST_F(EnumerationTest, ImagePartitionsAreVolumesWithoutLetters) {
  const std::string mbr =
      Sfdisk("vol.img", 64 * kMiB,
             "label: dos\\n2048,20480,c\\n22528,40960,5\\n24576,8192,7\\n34816,8192,83\\n");
  test::UseDrives({mbr});
  DiskManager::Instance().Refresh();
  const MountPointList& list = MountPointList::Instance();
  struct Want {
    int64_t offset;
    uint32_t number;
    int64_t length;
  };
  const Want wants[] = {
      {2048 * 512, 1, 20480 * 512},
      {(22528 + 2048) * 512, 5, 8192 * 512},
  };
  for (const Want& w : wants) {
    const MountedVolumeRecord* r = list.FindRecord(0, w.offset);
    ASSERT_NE(r, nullptr) << w.offset;
    EXPECT_EQ(r->partitionNumber, w.number);
    EXPECT_EQ(r->length, w.length);
    EXPECT_EQ(r->driveLetter, '*');
    EXPECT_TRUE(r->mountPoint.empty());
    // This is the form that ResolveVolumePath takes apart again: the path before the "@", the byte
    // offset after it.
    EXPECT_EQ(std::string(r->volumePath), mbr + "@" + std::to_string(w.offset));
    EXPECT_EQ(list.FindDriveLetter(0, w.offset), '*');
  }
  EXPECT_EQ(list.HasVolumeAfter(0, 2048 * 512), 1);
  EXPECT_FALSE(list.IsDiskInUse(0));
}

TEST_F(EnumerationTest, LongImagePathsGetTheCompactVolumePath) {
  std::string sub = m_dir.path();
  // Six names of 29 characters with their slash add 174, more than the 128-byte buffers used below
  // can hold.
  for (int i = 0; i < 6; ++i) {
    sub += "/a-rather-long-directory-name";
    ASSERT_EQ(Shell("mkdir -p '" + sub + "'"), 0);
  }
  const std::string image = sub + "/disk.img";
  ASSERT_EQ(Shell("truncate -s 32M '" + image +
                  "' && printf 'label: dos\\n2048,8192,7\\n' | "
                  "sfdisk -q '" +
                  image + "'"),
            0);
  // The missing image takes number 0, so the compact path has to say disk1: it uses the drive
  // number, not the place among the listed drives.
  test::UseDrives({m_dir.path() + "/none.img", image});
  DiskManager::Instance().Refresh();
  const MountedVolumeRecord* r = MountPointList::Instance().FindRecord(1, 2048 * 512);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->volumePath, "disk1@1048576");
  char path[128] = {};
  MountPointList::Instance().FindVolumePath(1, 2048 * 512, path);
  EXPECT_STREQ(path, "disk1@1048576");
  char untouched[128] = {};
  // Sector 4096 lies inside the partition, which runs from 2048 to 10239, but only the exact start
  // finds a volume.
  MountPointList::Instance().FindVolumePath(1, 4096 * 512, untouched);
  EXPECT_STREQ(untouched, "");
}

}  // namespace
}  // namespace zt
