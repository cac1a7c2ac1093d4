/*
 * Checks how ARC paths in a boot.ini are read, how a partition ordinal is carried from an old
 * volume list to a new one, and how the file is rewritten with new ordinals. The steps are tested
 * apart: the parser on plain text, the renumbering on volume records built in memory, and the
 * rewriting on real files in a temporary directory, with a small lambda in place of the volume
 * lists.
 */
#include "disk/boot_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "disk/private_profile.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

TEST(BootConfig, NeverRewrittenOnThisPlatform) { EXPECT_EQ(IsVistaOrLater(), 1); }

struct ArcCase {
  const char* text;
  bool found;
  // Taken from rdisk() in the multi form and from disk() in the scsi form, as the rows with
  // rdisk(2) and disk(1) show.
  int32_t disk;
  int32_t partition;
  // Index in text of the first digit of the partition number. In the multi form the parts before
  // it take 8, 7, 8 and 10 characters, so it is 33; scsi is one letter shorter than multi, so
  // there it is 32.
  size_t digit;
};

TEST(BootConfig, ParseArcPathTable) {
  const ArcCase cases[] = {
      {"multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS", true, 0, 1, 33},
      {"multi(0)disk(0)rdisk(2)partition(3)\\WINNT=\"x\"", true, 2, 3, 33},
      {"scsi(0)disk(1)rdisk(0)partition(1)\\WINNT", true, 1, 1, 32},
      {"C:\\CMDCONS\\BOOTSECT.DAT", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      // Truncated texts never read past their end.
      {"multi(0)disk(0)rdisk(", false, 0, 0, 0},
      {"multi(0)disk(0)rdisk(0)partition(", false, 0, 0, 0},
      {"scsi(", false, 0, 0, 0},
      {"scsi(0)disk(1)rdisk(0)partition(", false, 0, 0, 0},
      // Not a digit where one must be.
      {"multi(x)disk(0)rdisk(0)partition(1)", false, 0, 0, 0},
      {"multi(0)disk(0)rdisk(0)partition(a)", false, 0, 0, 0},
      // The multi form must open the text.
      {"xmulti(0)disk(0)rdisk(0)partition(1)", false, 0, 0, 0},
      {")multi", false, 0, 0, 0},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.text);
    ArcPath arc = ParseArcPath(c.text);
    EXPECT_EQ(arc.found, c.found);
    // A text that is not an ARC path promises only found == false, so the zeros in those rows are
    // fillers and are not compared.
    if (!c.found) continue;
    EXPECT_EQ(arc.diskNumber, c.disk);
    EXPECT_EQ(arc.partitionNumber, c.partition);
    EXPECT_EQ(arc.partitionDigit, c.digit);
  }
}

MountedVolumeRecord Volume(uint32_t disk, int64_t offset) {
  MountedVolumeRecord r;
  r.diskNumber = disk;
  r.startOffset = offset;
  return r;
}

TEST(BootConfig, RenumberArcPartitionTable) {
  const std::vector<MountedVolumeRecord> before = {Volume(0, 1048576), Volume(0, 5000000),
                                                   Volume(0, 9000000), Volume(1, 32256)};
  // A new volume in front of the first one of disk 0.
  std::vector<MountedVolumeRecord> now = before;
  // Appended last although it starts first, so the expected numbers come out only if volumes are
  // ranked by start offset and not by their place in the list. It also shares offset 32256 with
  // the volume of disk 1, which must not be mixed up with it.
  now.push_back(Volume(0, 32256));
  struct Case {
    int32_t disk, partition, expected;
  };
  const Case cases[] = {
      {0, 1, 2}, {0, 2, 3}, {0, 3, 4},  // every old volume moves one place up
      {0, 5, 1},                        // fewer than 5 volumes
      {1, 1, 1},                        // the other disk is unaffected
      {0, 0, 1},                        // no ordinal 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.disk << "," << c.partition);
    EXPECT_EQ(RenumberArcPartition(c.disk, c.partition, before, now), c.expected);
  }
  // A later record at an equal offset replaces the earlier one.
  const std::vector<MountedVolumeRecord> twice = {Volume(0, 100), Volume(0, 100), Volume(0, 200)};
  // Counted once, offset 100 is ordinal 1 and offset 200 is ordinal 2, which is still second in
  // the new list. Counting both records would make ordinal 2 mean offset 100 and give 1.
  EXPECT_EQ(RenumberArcPartition(0, 2, twice, {Volume(0, 100), Volume(0, 200)}), 2);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(BootConfig, UpdateBootIniRenumbersArcEntriesOnly) {
  test::TempDir dir;
  const std::string ini = dir.File("boot.ini");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before UpdateBootIni opens it.
  std::ofstream(ini, std::ios::binary)
      << "[boot loader]\r\ntimeout=30\r\ndefault=multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS\r\n"
         "[operating systems]\r\n"
         "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"XP\" /fastdetect\r\n"
         "multi(0)disk(0)rdisk(0)partition(2)\\WINNT=\"2000\"\r\n"
         "C:\\CMDCONS\\BOOTSECT.DAT=\"Console\" /cmdcons\r\n"
         "scsi(0)disk(1)rdisk(0)partition(1)\\WINNT=\"Other disk\"\r\n";
  // A partition created in front of every volume of disk 0.
  auto renumber = [](int32_t disk, int32_t partition) {
    return disk == 0 ? partition + 1 : partition;
  };
  ASSERT_EQ(UpdateBootIni(ini, renumber), 0);
  EXPECT_EQ(GetPrivateProfileString(ini, "boot loader", "default", ""),
            "multi(0)disk(0)rdisk(0)partition(2)\\WINDOWS");
  EXPECT_EQ(GetPrivateProfileString(ini, "boot loader", "timeout", ""), "30");
  // Each entry moved to its new key with its own value; nothing was lost to
  // the key it was renamed onto.
  EXPECT_EQ(GetPrivateProfileString(ini, "operating systems",
                                    "multi(0)disk(0)rdisk(0)partition(2)\\WINDOWS", ""),
            "\"XP\" /fastdetect");
  EXPECT_EQ(GetPrivateProfileString(ini, "operating systems",
                                    "multi(0)disk(0)rdisk(0)partition(3)\\WINNT", ""),
            "\"2000\"");
  EXPECT_EQ(GetPrivateProfileString(ini, "operating systems",
                                    "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS", "gone"),
            "gone");
  EXPECT_EQ(GetPrivateProfileString(ini, "operating systems", "C:\\CMDCONS\\BOOTSECT.DAT", ""),
            "\"Console\" /cmdcons");
  EXPECT_EQ(GetPrivateProfileString(ini, "operating systems",
                                    "scsi(0)disk(1)rdisk(0)partition(1)\\WINNT", ""),
            "\"Other disk\"");
  // Four entries went in and four remain, so a rename leaves no copy under the old key.
  EXPECT_EQ(GetPrivateProfileKeys(ini, "operating systems").size(), 4u);
  EXPECT_NE(ReadAll(ini).find("\r\n"), std::string::npos);
}

TEST(BootConfig, NumbersAboveNineAreWrittenWhole) {
  test::TempDir dir;
  const std::string ini = dir.File("boot.ini");
  ASSERT_EQ(WritePrivateProfileString(ini, "boot loader", "default",
                                      "multi(0)disk(0)rdisk(0)partition(9)\\WINDOWS"),
            0);
  // 9 becomes 10, so the text grows by one character; overwriting the single digit in place could
  // not hold the new number.
  ASSERT_EQ(UpdateBootIni(ini, [](int32_t, int32_t) { return 10; }), 0);
  EXPECT_EQ(GetPrivateProfileString(ini, "boot loader", "default", ""),
            "multi(0)disk(0)rdisk(0)partition(10)\\WINDOWS");
}

TEST(BootConfig, MissingFileOrNoSettingTouchesNothing) {
  test::TempDir dir;
  int calls = 0;
  // Counts its calls, so a total of zero proves that no ordinal was asked for.
  auto count = [&](int32_t, int32_t) { return ++calls; };
  EXPECT_EQ(UpdateBootIni(dir.File("missing.ini"), count), 0);
  EXPECT_EQ(UpdateBootIni("", count), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));
}

}  // namespace
}  // namespace zt
