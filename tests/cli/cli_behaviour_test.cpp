// The command line as a user meets it: help, usage errors, messages as
// "Caption: text" with their exit codes, and the single-instance rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

using testing::CliWorld;

class CliBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
  }
  CliWorld m_world;
};

TEST_F(CliBehaviour, HelpTexts) {
  auto main = m_world.Run({}, {"--help"});
  EXPECT_EQ(main.rc, 0);
  for (const char* cmd : {"list", "format", "create", "demo"}) {
    EXPECT_NE(main.out.find(cmd), std::string::npos) << cmd;
    auto r = m_world.Run({}, {cmd, "--help"});
    EXPECT_EQ(r.rc, 0) << cmd;
    EXPECT_EQ(r.out.rfind("usage: diskformatter-cli ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(std::string(" ") + cmd + " "), std::string::npos) << r.out;
  }
  EXPECT_EQ(m_world.Run({}, {}).rc, 2);
  EXPECT_EQ(m_world.Run({}, {"frobnicate"}).rc, 2);
  EXPECT_EQ(m_world.Run({}, {"--bogus", "list"}).rc, 2);
  EXPECT_EQ(m_world.Run({m_world.dir.File("x.img") + ",sector=1000"}, {"list"}).rc, 2);
}

TEST_F(CliBehaviour, UsageErrorsWriteNothing) {
  const std::string img =
      m_world.Image("d.img", 128, "label: dos\nstart=2048, size=40960, type=7, bootable\n");
  const std::string before = test::ImageHead(img, 2 << 20);
  const std::vector<std::vector<std::string>> cases = {
      {"format"},
      {"format", "1:0"},                  // no --fs
      {"format", "1:0", "--fs", "EXT4"},  // not offered
      {"format", "1:0", "--fs", "NTFS", "--cluster", "4KB"},
      {"format", "1:9", "--fs", "NTFS"},  // no such item
      {"format", "8:0", "--fs", "NTFS"},  // no such disk
      {"format", "1:0", "--fs", "NTFS"},  // the active partition
      {"format", "1:1", "--fs", "NTFS"},  // a gap
      {"create", "1:0", "--size-mb", "10", "--type", "primary", "--fs", "NTFS"},  // not a gap
      {"create", "1:1", "--type", "primary", "--fs", "NTFS"},                     // no size
      {"create", "1:1", "--size-mb", "10", "--fs", "NTFS"},                       // no type
      {"create", "1:1", "--size-mb", "6", "--type", "primary", "--fs", "NTFS"},   // below 7 MB
      {"create", "1:1", "--size-mb", "5000", "--type", "primary", "--fs", "NTFS"},
      {"create", "1:1", "--size-mb", "50", "--front-mb", "60", "--type", "primary", "--fs", "NTFS"},
      // FAT32 minimum: 33 MiB takes the Default 4 KB clusters and has too few.
      {"create", "1:1", "--size-mb", "33", "--type", "primary", "--fs", "FAT32"},
      {"create", "1:1", "--size-mb", "10", "--type", "primary", "--fs", "NTFS", "--letter", "C"},
      {"create", "1:1", "--size-mb", "1.5", "--type", "primary", "--fs", "NTFS"},
      {"create", "1:1", "--size-mb", "10", "--type", "extended", "--fs", "NTFS"},
  };
  for (const auto& args : cases) {
    auto r = m_world.Run({img}, args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.rc, 2) << joined << "\n" << r.err;
    EXPECT_NE(r.err.find("diskformatter-cli"), std::string::npos) << joined;
  }
  EXPECT_EQ(test::ImageHead(img, 2 << 20), before);
}

// Disks count from 1, as the window numbers them: D = 0 is a usage error
// naming the numbers there are, and a number past the last names the disk
// as typed.
TEST_F(CliBehaviour, DiskNumbersCountFromOne) {
  const std::string first = m_world.Image("first.img", 64, "label: dos\n");
  const std::string second = m_world.Image("second.img", 64, "label: dos\n");
  const std::string before = test::ImageHead(first, 2 << 20);
  const struct {
    std::vector<std::string> drives;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{first, second},
       {"format", "0:0", "--fs", "FAT32"},
       "diskformatter-cli format: bad item reference 0:0: there is no disk 0; the disks are 1 to "
       "2, as list shows them\nTry 'diskformatter-cli format --help'.\n"},
      {{first},
       {"create", "0:0", "--size-mb", "8", "--type", "primary", "--fs", "NTFS"},
       "diskformatter-cli create: bad item reference 0:0: there is no disk 0; the only disk is 1, "
       "as list shows them\nTry 'diskformatter-cli create --help'.\n"},
      {{first, second},
       {"format", "3:0", "--fs", "FAT32"},
       "diskformatter-cli format: disk 3 is not listed\nTry 'diskformatter-cli format --help'.\n"},
      {{first},
       {"format", "1:4", "--fs", "FAT32"},
       "diskformatter-cli format: disk 1 has no item 4\nTry 'diskformatter-cli format --help'.\n"},
  };
  for (const auto& c : cases) {
    auto r = m_world.Run(c.drives, c.args);
    EXPECT_EQ(r.rc, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(test::ImageHead(first, 2 << 20), before);
  auto list = m_world.Run({first, second}, {"list"});
  EXPECT_EQ(list.out.rfind("Disk 1 (MBR) 64.00 MB  " + first + "\n", 0), 0u) << list.out;
  EXPECT_NE(list.out.find("\nDisk 2 (MBR) 64.00 MB  " + second + "\n"), std::string::npos)
      << list.out;
}

TEST_F(CliBehaviour, FourPrimariesRefuseWithTheirMessage) {
  const std::string img = m_world.Image("four.img", 64,
                                        "label: dos\n"
                                        "start=2048, size=20480, type=83\n"
                                        "start=22528, size=20480, type=83\n"
                                        "start=83968, size=20480, type=83\n"
                                        "start=104448, size=20480, type=83\n");
  const std::string before = test::ImageHead(img, 64 << 20);
  auto r = m_world.Run({img}, {"create", "1:2", "--size-mb", "10", "--type", "primary", "--fs",
                               "NTFS", "--letter", "none"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err,
            "Error Message: There are four primary partitions, can not create more partitions\n");
  EXPECT_EQ(test::ImageHead(img, 64 << 20), before);
}

// A blank removable medium takes its first partition; the second, in the
// space left behind it, is refused and nothing is written.
TEST_F(CliBehaviour, RemovableMediumTakesOnePartitionOnly) {
  const std::string img = m_world.Image("stick.img", 64, "label: dos\n");
  auto first = m_world.Run({img + ",removable"}, {"create", "1:0", "--size-mb", "20", "--type",
                                                  "primary", "--fs", "NTFS", "--letter", "none"});
  EXPECT_EQ(first.rc, 0) << first.err;
  const std::string before = test::ImageHead(img, 64 << 20);
  auto second = m_world.Run({img + ",removable"}, {"create", "1:1", "--size-mb", "20", "--type",
                                                   "primary", "--fs", "NTFS", "--letter", "none"});
  EXPECT_EQ(second.rc, 1);
  EXPECT_EQ(second.err, "Create Partition: RemovableMedia can only create a partition\n");
  EXPECT_EQ(test::ImageHead(img, 64 << 20), before);
}

// A primary partition in a gap between two logicals would overlap the
// extended partition: the table that would give is refused before the new
// volume is formatted, so nothing at all is written.
TEST_F(CliBehaviour, PrimaryBetweenLogicalsIsRefusedBeforeAnythingIsWritten) {
  const std::string img =
      m_world.Image("between.img", 64,
                    "label: dos\nstart=2048, size=120000, type=f\nstart=4096, size=20480, type=7\n"
                    "start=61440, size=20480, type=7\n");
  const std::string before = test::ImageHead(img, 64 << 20);
  auto list = m_world.Run({img}, {"list", "--json"});
  bool ok = false;
  int gap = -1;
  for (const auto& item : testing::ParseListJson(list.out, &ok)) {
    if (item.free && item.start > 4096 && item.start < 61440) gap = item.index;
  }
  ASSERT_GE(gap, 0) << list.out;
  auto r = m_world.Run({img}, {"create", "1:" + std::to_string(gap), "--size-mb", "8", "--type",
                               "primary", "--fs", "NTFS", "--letter", "none"});
  EXPECT_EQ(r.rc, 1) << r.err;
  EXPECT_NE(r.err.find("a primary partition there would give a table that cannot be written"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("; nothing was written"), std::string::npos) << r.err;
  EXPECT_EQ(test::ImageHead(img, 64 << 20), before);
}

TEST_F(CliBehaviour, LabelsAreStoredWholeAndListedEscaped) {
  const std::string img = m_world.Image("lab.img", 64, "label: dos\n");
  // An NTFS label is stored whole, path-like characters and all: labels are
  // only ever displayed.
  auto r = m_world.Run({img}, {"create", "1:0", "--size-mb", "20", "--type", "primary", "--fs",
                               "NTFS", "--letter", "none", "--label", "AB:/../etc"});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto list = m_world.Run({img}, {"list", "--json"});
  ASSERT_EQ(list.rc, 0);
  bool ok = false;
  auto items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out;
  ASSERT_GE(items.size(), 1u);
  EXPECT_EQ(items[0].label, "AB:/../etc");
  std::string blkid;
  ASSERT_EQ(test::RunTool({"blkid", "-p", "-O", std::to_string(items[0].start * 512), "-o", "value",
                           "-s", "LABEL", img},
                          "", &blkid),
            0);
  EXPECT_EQ(blkid, "AB:/../etc\n");
  EXPECT_EQ(items[0].fileSystem, "NTFS");
  // Control characters pass the filter; the JSON still parses and carries
  // them escaped, and the text listing shows them as '?'.
  r = m_world.Run({img}, {"format", "1:0", "--fs", "NTFS", "--label", "a\tb\x01"});
  ASSERT_EQ(r.rc, 0) << r.err;
  list = m_world.Run({img}, {"list", "--json"});
  items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out;
  EXPECT_EQ(items[0].label, "a\\tb\\x01");
  auto text = m_world.Run({img}, {"list"});
  EXPECT_NE(text.out.find("* a?b?"), std::string::npos) << text.out;
}

// A label the file system cannot hold whole is refused, naming the
// character or the limit; nothing is written and nothing is cut.
TEST_F(CliBehaviour, LabelsTheFileSystemCannotHoldAreRefused) {
  const std::string img =
      m_world.Image("ref.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  const std::string before = test::ImageHead(img, 64 << 20);
  const std::string sixAccents = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
  const struct {
    const char* fs;
    std::string label;
    std::string named;
  } cases[] = {
      {"FAT32", "a:b", "cannot hold ':'"},
      {"FAT32", "a\\b", "cannot hold '\\'"},
      {"FAT32", "a/b", "cannot hold '/'"},
      {"FAT32", "a*b", "cannot hold '*'"},
      {"FAT32", "a?b", "cannot hold '?'"},
      {"FAT32", "a\"b", "cannot hold '\"'"},
      {"FAT32", "a<b", "cannot hold '<'"},
      {"FAT32", "a>b", "cannot hold '>'"},
      {"FAT32", "a|b", "cannot hold '|'"},
      {"FAT32", "a.b", "cannot hold '.'"},
      {"FAT32", "a\x1b[2Jb", "cannot hold control character 0x1B"},
      {"FAT32", "TWELVE CHARS", "at most 11 characters"},
      {"NTFS", "twelve bytes", "at most 11 bytes"},
      {"NTFS", sixAccents, "at most 11 bytes"},
      // Bytes that are no UTF-8 text would be stored as other characters,
      // or dropped.
      {"NTFS", "ab\xc3", "byte 0xC3 (not a whole UTF-8 character)"},
      {"NTFS", "\xff\xfe", "byte 0xFF (not a whole UTF-8 character)"},
  };
  for (const auto& c : cases) {
    for (const bool create : {false, true}) {
      std::vector<std::string> args =
          create ? std::vector<std::string>{"create", "1:1",     "--size-mb", "20",
                                            "--type", "primary", "--letter",  "none"}
                 : std::vector<std::string>{"format", "1:0"};
      args.insert(args.end(), {"--fs", c.fs, "--label", c.label});
      auto r = m_world.Run({img}, args);
      EXPECT_EQ(r.rc, 2) << args[0] << " " << c.label << "\n" << r.err;
      EXPECT_NE(r.err.find("--label: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(test::ImageHead(img, 64 << 20), before);
}

// An item of DISKFORMATTER_DISKS that does not parse is the usage error the
// same drive named with --disk gives: the command never runs on a list in which
// the later drives moved up one number.
TEST_F(CliBehaviour, SettingItemThatDoesNotParseIsAUsageError) {
  const std::string first =
      m_world.Image("first.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  const std::string third =
      m_world.Image("third.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  const std::string firstBefore = test::ImageHead(first, 64 << 20);
  const std::string thirdBefore = test::ImageHead(third, 64 << 20);
  const std::string bad = m_world.dir.File("second.img") + ",sector=1000";
  const std::string given = m_world.Run({bad}, {"list"}).err;
  EXPECT_NE(given.find("\"" + bad + "\": sector size must be 512 or 4096"), std::string::npos)
      << given;
  test::ScopedEnv disks("DISKFORMATTER_DISKS", (first + ";" + bad + ";" + third).c_str());
  const std::vector<std::vector<std::string>> commands = {
      {"list"},
      {"list", "--json"},
      {"format", "1:0", "--fs", "FAT32"},
      {"create", "1:1", "--size-mb", "8", "--type", "primary", "--fs", "NTFS", "--letter", "none"},
  };
  for (const auto& args : commands) {
    auto r = m_world.Run({}, args);
    EXPECT_EQ(r.rc, 2) << args[0] << "\n" << r.err;
    EXPECT_EQ(r.err, "diskformatter-cli: DISKFORMATTER_DISKS: \"" + bad +
                         "\": sector size must be 512 or 4096\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::ImageHead(first, 64 << 20), firstBefore);
  EXPECT_EQ(test::ImageHead(third, 64 << 20), thirdBefore);
  // --disk wins over the setting, as always.
  EXPECT_EQ(m_world.Run({third}, {"list"}).rc, 0);
}

// The window's single-instance lock does not stop a command: commands are
// kept apart by the lock of the disk they write.
TEST_F(CliBehaviour, CommandsRunBesideTheWindowsInstance) {
  const std::string img = m_world.Image("one.img", 64, "label: dos\n");
  const std::string before = test::ImageHead(img, 64 << 20);
  // This test process plays the running window.
  const std::string lock = m_world.dir.File("ZelvaranTessaly_Free_0326.lock");
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(m_world.Run({img}, {"list"}).rc, 0);
  auto r = m_world.Run({img}, {"create", "1:0", "--size-mb", "20", "--type", "primary", "--fs",
                               "NTFS", "--letter", "none"});
  close(fd);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(test::ImageHead(img, 64 << 20) != before);
  EXPECT_EQ(test::SfdiskDump(img).size(), 1u);
}

// Another program holds the drive's lock for the whole attempt: neither a
// format nor a create writes, and both name the disk.
TEST_F(CliBehaviour, DiskThatCannotBeLockedIsLeftAlone) {
  const std::string img = m_world.Image("locked.img", 64, "label: dos\n");
  auto r = m_world.Run({img}, {"create", "1:0", "--size-mb", "20", "--type", "primary", "--fs",
                               "NTFS", "--letter", "none", "--label", "MINE"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string before = test::ImageHead(img, 64 << 20);
  int fd = open(img.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string held = "Failed to lock volume: disk 1 (" + img +
                           ") is in use by another program; nothing was written\n";
  r = m_world.Run({img}, {"format", "1:0", "--fs", "FAT32"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Format Partition: " + held);
  r = m_world.Run({img}, {"create", "1:1", "--size-mb", "20", "--type", "primary", "--fs", "NTFS",
                          "--letter", "none"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Create Partition: " + held);
  close(fd);
  EXPECT_TRUE(test::ImageHead(img, 64 << 20) == before);
}

// A path the user chose is shown with its control characters escaped in
// every message: an image name never clears the terminal or starts a line.
TEST_F(CliBehaviour, ControlCharactersOfAPathAreShownEscaped) {
  const std::string img = m_world.Image("esc\x1b[2J\nx.img", 64, "label: dos\n");
  const std::string shown = m_world.dir.File("esc\\x1B[2J\\nx.img");
  int fd = open(img.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  auto r = m_world.Run({img}, {"create", "1:0", "--size-mb", "20", "--type", "primary", "--fs",
                               "NTFS", "--letter", "none"});
  close(fd);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Create Partition: Failed to lock volume: disk 1 (" + shown +
                       ") is in use by another program; nothing was written\n");
  r = m_world.Run({img + ",bogus\x07"}, {"list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  r = m_world.Run({img}, {"format", "1:\x1b", "--fs", "NTFS"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
}

TEST_F(CliBehaviour, UnopenableDriveIsReportedAndSkipped) {
  const std::string img = m_world.Image("ok.img", 64, "label: dos\n");
  auto r = m_world.Run({m_world.dir.File("missing.img"), img}, {"list", "--json"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.err.find("missing.img"), std::string::npos) << r.err;
  bool ok = false;
  auto items = testing::ParseListJson(r.out, &ok);
  ASSERT_TRUE(ok);
  ASSERT_FALSE(items.empty());
  // The second drive named keeps its number though the first is skipped.
  EXPECT_EQ(items[0].disk, 2);
}

// A FIFO (or anything else that is neither an image file nor a block
// device) named as a drive is reported and skipped at once; nothing waits
// for a writer that never comes.
TEST_F(CliBehaviour, FifoGivenAsDriveIsRefusedWithoutBlocking) {
  const std::string fifo = m_world.dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string img = m_world.Image("ok.img", 64, "label: dos\n");
  const std::vector<std::vector<std::string>> commands = {
      {"list"},
      {"list", "--json"},
      {"format", "1:0", "--fs", "NTFS"},
      {"create", "1:0", "--size-mb", "8", "--type", "primary", "--fs", "NTFS", "--letter", "none"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> argv = {"timeout", "20", testing::CliPath(), "--disk", fifo,
                                     "--disk",  img};
    argv.insert(argv.end(), command.begin(), command.end());
    std::string out, err;
    const int rc = test::RunTool(argv, "", &out, &err);
    EXPECT_NE(rc, 124) << "blocked";
    EXPECT_EQ(rc, command.front() == "list" ? 0 : 2) << err;
    if (command.front() == "list") {
      EXPECT_NE(err.find(fifo + ": cannot open: neither an image file nor a block device"),
                std::string::npos)
          << err;
    }
  }
}

}  // namespace
}  // namespace zt
