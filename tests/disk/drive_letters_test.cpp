// Drive letters as mount slots, free letters, mountinfo parsing and the
// look-ups of the volume list.
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "disk/drive_letters.h"
#include "disk/mount_point_list.h"
#include "disk/platform/mount_table.h"
#include "disk/volume_path.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

// Checks how letters follow from mount points, how volumes are looked up by disk, offset, letter
// or path, and how mountinfo lines and volume paths are parsed. Most input is built in memory,
// with Mounted making one volume for AssignDriveLetters. MountPointList, the mountinfo path and
// the named drives are state shared by the whole process. A test that sets one of them puts it
// back before it ends, or later tests would see its data.
LetterCandidate Mounted(std::vector<std::string> at, size_t index, bool root = false) {
  LetterCandidate c;
  c.mountPoints = std::move(at);
  c.firstMountIndex = index;
  c.holdsRoot = root;
  return c;
}

TEST(DriveLettersTest, RootSlotsAndLowestFreeLetters) {
  const std::string root = "/media/diskformatter";
  struct Case {
    const char* name;
    std::vector<LetterCandidate> volumes;
    // One character per volume, in the order of the input and not of the letters; '*' stands for
    // no letter.
    std::string letters;
  };
  // Slots are served before the rest. In the second case the slot D is taken first, then mount
  // index 2 gets E and index 9 gets F, which reads "FDE" in input order. C goes to the root volume
  // alone, so a slot named C falls back to the lowest free letter, D.
  const Case cases[] = {
      {"root is C, the next mounted volume D, unmounted *",
       {Mounted({"/"}, 0, true), Mounted({"/mnt/a"}, 1), LetterCandidate()},
       "CD*"},
      {"slot letters are kept, others fill from D in mount order",
       {Mounted({"/mnt/late"}, 9), Mounted({root + "/D"}, 5), Mounted({"/mnt/early"}, 2)},
       "FDE"},
      {"lower-case slot and a trailing slash", {Mounted({root + "/g/"}, 0)}, "G"},
      {"a slot named C is not the system's letter", {Mounted({root + "/C"}, 0)}, "D"},
      {"two volumes in one slot: the first keeps it",
       {Mounted({root + "/E"}, 0), Mounted({root + "/E"}, 1)},
       "ED"},
      {"a volume mounted twice takes its slot", {Mounted({"/mnt/x", root + "/K"}, 0)}, "K"},
      {"not a slot: deeper path", {Mounted({root + "/E/sub"}, 0)}, "D"},
      {"not a slot: other root", {Mounted({"/media/other/E"}, 0)}, "D"},
  };
  for (const Case& c : cases) {
    const std::vector<LetterChoice> got = AssignDriveLetters(c.volumes, root);
    std::string letters;
    for (const LetterChoice& l : got) letters.push_back(l.letter);
    EXPECT_EQ(letters, c.letters) << c.name;
  }
  // The mount point that goes with a slot letter is the slot.
  const auto got = AssignDriveLetters({Mounted({"/mnt/x", root + "/K"}, 0)}, root);
  // The volume was mounted at /mnt/x first, yet the slot is reported, so letter and mount point
  // agree.
  EXPECT_EQ(got[0].mountPoint, root + "/K");
}

TEST(DriveLettersTest, LettersRunOutAtZ) {
  std::vector<LetterCandidate> many;
  // 25 volumes compete for the 23 letters D to Z. Index 22 gets Z, and index 23 gets '*' but keeps
  // its mount point.
  for (size_t i = 0; i < 25; ++i) many.push_back(Mounted({"/mnt/" + std::to_string(i)}, i));
  const auto got = AssignDriveLetters(many, "/r");
  EXPECT_EQ(got[0].letter, 'D');
  EXPECT_EQ(got[22].letter, 'Z');
  EXPECT_EQ(got[23].letter, '*');
  EXPECT_EQ(got[23].mountPoint, "/mnt/23");
}

// Z is not offered here, although AssignDriveLetters may hand it out. C to Y are 23 letters, and A
// and B at the end make 25.
TEST(DriveLettersTest, FreeLettersRunCToYThenAB) {
  EXPECT_EQ(FreeLettersExcept("CDE"),
            std::vector<char>({'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                               'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'A', 'B'}));
  const std::vector<char> all = FreeLettersExcept("");
  EXPECT_EQ(all.front(), 'C');
  EXPECT_EQ(all.size(), 25u);
  EXPECT_EQ(std::count(all.begin(), all.end(), 'Z'), 0);
}

// The held letters come from the shared volume list. No record holds C, yet the result starts at
// F: C is left out, D and E are held, and '*' takes no letter away.
TEST(DriveLettersTest, ListFreeDriveLettersLeavesOutHeldLettersAndC) {
  std::vector<MountedVolumeRecord> records(3);
  records[0].driveLetter = 'D';
  records[1].driveLetter = 'E';
  records[2].driveLetter = '*';
  MountPointList::Instance().SetRecordsForTest(records);
  std::vector<char> out;
  EXPECT_EQ(ListFreeDriveLetters(out), 0);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), 'F');
  EXPECT_EQ(out[out.size() - 2], 'A');
  EXPECT_EQ(out.back(), 'B');
  MountPointList::Instance().SetRecordsForTest({});
}

TEST(MountPointListTest, LookUpsByDiskAndOffset) {
  std::vector<MountedVolumeRecord> records(3);
  records[0].driveLetter = 'E';
  records[0].diskNumber = 0;
  records[0].startOffset = 1048576;
  std::snprintf(records[0].volumePath, sizeof(records[0].volumePath), "/dev/xdb1");
  records[1].driveLetter = '*';
  records[1].diskNumber = 0;
  // 32256 is 63 * 512 and lies before the other volume of disk 0, though its record comes later.
  // The look-ups must not rely on sorted records.
  records[1].startOffset = 32256;
  records[2].driveLetter = 'F';
  records[2].diskNumber = 1;
  records[2].startOffset = 1048576;
  MountPointList& list = MountPointList::Instance();
  list.SetRecordsForTest(records);
  EXPECT_EQ(list.FindDriveLetter(0, 1048576), 'E');
  EXPECT_EQ(list.FindDriveLetter(0, 32256), '*');
  // '*' has two meanings: the volume at 32256 has no letter, and at offset 512 there is no volume
  // at all.
  EXPECT_EQ(list.FindDriveLetter(0, 512), '*');
  EXPECT_EQ(list.FindDriveLetter(2, 1048576), '*');
  // "After" is strict: 1048576 lies behind 32256, but a volume does not count as lying after its
  // own start.
  EXPECT_EQ(list.HasVolumeAfter(0, 32256), 1);
  EXPECT_EQ(list.HasVolumeAfter(0, 1048576), 0);
  EXPECT_EQ(list.HasVolumeAfter(3, 0), 0);
  char path[128] = {};
  list.FindVolumePath(0, 1048576, path);
  EXPECT_STREQ(path, "/dev/xdb1");
  ASSERT_NE(list.FindByLetter('f'), nullptr);
  EXPECT_EQ(list.FindByLetter('f')->diskNumber, 1u);
  // A record does carry '*', but that is no letter to search by, so the answer is null.
  EXPECT_EQ(list.FindByLetter('*'), nullptr);
  EXPECT_EQ(list.FindByVolumePath("/dev/xdb1"), &list.Records()[0]);
  list.SetRecordsForTest({});
}

// The number of optional fields before the lone dash varies (shared:1, master:2 or none), so the
// type and source must be found from the dash. The octal escapes \040 and \134 stand for a space
// and a backslash. The line that does not parse is dropped, which leaves four of five.
TEST(MountTableTest, ParsesMountinfoWithEscapes) {
  std::istringstream in(
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/xvda rw\n"
      "90 28 259:3 / /media/diskformatter/E rw master:2 - vfat /dev/loop0p1 rw\n"
      "91 28 8:17 /sub /mnt/with\\040space\\134x rw - fuseblk /dev/xdb1 rw\n"
      "garbage line\n");
  const std::vector<MountEntry> e = ParseMountInfo(in);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].mountPoint, "/");
  EXPECT_EQ(e[1].dev, makedev(254, 0));
  EXPECT_EQ(e[1].source, "/dev/xvda");
  EXPECT_EQ(e[2].fsType, "vfat");
  EXPECT_EQ(e[2].dev, makedev(259, 3));
  EXPECT_EQ(e[3].mountPoint, "/mnt/with space\\x");
  EXPECT_EQ(e[3].root, "/sub");
  EXPECT_EQ(e[3].fsType, "fuseblk");
}

TEST(MountTableTest, FixtureFileReplacesTheProcessTable) {
  test::TempDir dir;
  const std::string fixture = dir.path() + "/mountinfo";
  // The unnamed stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(fixture) << "28 1 7:0 / /only rw - ext4 /dev/loop0 rw\n";
  SetMountInfoPathForTest(fixture);
  const std::vector<MountEntry> e = ReadMountTable();
  // Put back before the first ASSERT, which would leave the test and keep the fixture in force for
  // later ones.
  SetMountInfoPathForTest("");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].mountPoint, "/only");
  EXPECT_FALSE(ReadMountTable().empty());
}

TEST(VolumePathTest, FormsRoundTrip) {
  // With one drive named, disk0 resolves to it and disk1 has nothing to refer to.
  const std::vector<DriveSpec> drives = test::UseDrives({"/tmp/zt-does-not-matter.img"});
  struct Case {
    const char* path;
    bool ok;
    const char* node;
    const char* drive;
    int32_t disk;
    uint64_t offset;
  };
  // A device node stands alone, while an absolute path or diskN needs "@" and an offset made of
  // digits throughout. The disk number stays -1 unless the diskN form gave it.
  const Case cases[] = {
      {"/dev/xdb1", true, "/dev/xdb1", "", -1, 0},
      {"/dev/xdb@1048576", true, "", "/dev/xdb", -1, 1048576},
      {"/images/a b.img@32256", true, "", "/images/a b.img", -1, 32256},
      {"disk0@0", true, "", "/tmp/zt-does-not-matter.img", 0, 0},
      {"disk1@0", false, "", "", -1, 0},
      {"/images/a.img@", false, "", "", -1, 0},
      {"/images/a.img@12x", false, "", "", -1, 0},
      {"relative.img@0", false, "", "", -1, 0},
      {"/etc/passwd", false, "", "", -1, 0},
      {"", false, "", "", -1, 0},
  };
  for (const Case& c : cases) {
    VolumeLocation where;
    EXPECT_EQ(ResolveVolumePath(c.path, drives, &where), c.ok) << c.path;
    if (!c.ok) continue;
    EXPECT_EQ(where.node, c.node) << c.path;
    EXPECT_EQ(where.drivePath, c.drive) << c.path;
    EXPECT_EQ(where.diskNumber, c.disk) << c.path;
    EXPECT_EQ(where.offset, c.offset) << c.path;
  }
  EXPECT_EQ(MakeOffsetVolumePath("/a.img", 3, 512), "/a.img@512");
  // A path of 131 characters is too long for the path form, so the disk number replaces it.
  EXPECT_EQ(MakeOffsetVolumePath("/" + std::string(130, 'x'), 3, 512), "disk3@512");
  test::UseDrives({});
}

}  // namespace
}  // namespace zt
