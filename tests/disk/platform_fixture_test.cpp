// The letter and volume look-ups read the kernel only through the platform
// layer, so a fixture mount table and a fixture sysfs tree stand in for the
// machine: no mount is made and no real device is looked at.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "disk/platform/device_number.h"
#include "disk/platform/kernel_block_table.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/mount_wait.h"
#include "disk/platform/real_path.h"
#include "disk/platform/sysfs_block.h"
#include "partition/volume_mount.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

// The stream is a temporary, so the file is closed and its text written out by the end of the
// statement, ready for the next reader.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

// A letter root and a mount table of our own; the nodes named in it
// (/dev/zt-fixture-*) do not exist, so nothing can reach a real device.
class MountFixtureTest : public ::testing::Test {
 protected:
  // The wait hook records the requested milliseconds and returns at once, so retry loops run
  // without sleeping and a test can compare the exact waits.
  void SetUp() override {
    m_root = m_dir.File("letters");
    setenv("DISKFORMATTER_LETTER_ROOT", m_root.c_str(), 1);
    SetMountWaitForTest([this](int ms) { m_waits.push_back(ms); });
  }
  // The hook captures this fixture, so it has to be taken out before the fixture is destroyed.
  void TearDown() override {
    SetMountWaitForTest({});
    SetMountInfoPathForTest("");
    unsetenv("DISKFORMATTER_LETTER_ROOT");
  }
  // Writes one line per pair in the layout of /proc/self/mountinfo, with ids counting from 30 that
  // also serve as minor numbers. The first pair of a test becomes "30 1 253:30 / TARGET rw - vfat
  // SOURCE rw". The kernel writes a space in a path as \040; nothing is escaped here, so paths
  // must not contain spaces.
  void UseMounts(const std::vector<std::pair<std::string, std::string>>& sourceAndTarget) {
    std::string text = "22 1 0:21 / /proc rw - proc proc rw\n";
    int id = 30;
    for (const auto& [source, target] : sourceAndTarget) {
      text += std::to_string(id) + " 1 253:" + std::to_string(id) + " / " + target + " rw - vfat " +
              source + " rw\n";
      ++id;
    }
    const std::string path = m_dir.File("mountinfo");
    WriteFile(path, text);
    SetMountInfoPathForTest(path);
  }

  test::TempDir m_dir;
  std::string m_root;
  std::vector<int> m_waits;
};

TEST_F(MountFixtureTest, FindDosDeviceNameReadsOnlyTheLetterSlots) {
  // Device a is mounted three times, but only G is a single letter directly under the root.
  // Neither /mnt/elsewhere nor the two-letter EE may be answered, although both come earlier in
  // the table.
  UseMounts({{"/dev/zt-fixture-a", "/mnt/elsewhere"},
             {"/dev/zt-fixture-a", m_root + "/EE"},
             {"/dev/zt-fixture-b", m_root + "/F"},
             {"/dev/zt-fixture-a", m_root + "/G"}});
  struct Case {
    const char* device;
    const char* letter;  // nullptr: not found
  };
  const Case cases[] = {
      {"/dev/zt-fixture-a", "G:"}, {"/dev/zt-fixture-b", "F:"}, {"/dev/zt-fixture-c", nullptr}};
  for (const Case& c : cases) {
    char out[260] = {};
    const bool found = FindDosDeviceName(m_root + "/", c.device, out, sizeof out);
    EXPECT_EQ(found, c.letter != nullptr) << c.device;
    if (c.letter) {
      EXPECT_STREQ(out, c.letter) << c.device;
    }
  }
  // The same look-up succeeded above with 260 bytes, so only the buffer size differs. 16 bytes are
  // refused even though "G:" and its terminator need just three.
  char small[16] = {};
  EXPECT_FALSE(FindDosDeviceName(m_root + "/", "/dev/zt-fixture-a", small, sizeof small));
}

TEST_F(MountFixtureTest, ATakenSlotIsNeverMountedOver) {
  UseMounts({{"/dev/zt-fixture-other", m_root + "/G"}});
  EXPECT_FALSE(CreateDriveLetterPoint('G', "/dev/zt-fixture-a"));
  EXPECT_EQ(LastMountError(), EBUSY);
  // Only device nodes are mounted, and only at letter slots.
  EXPECT_FALSE(CreateDriveLetterPoint('G', "relative/node"));
  // G is still taken here, so EINVAL instead of EBUSY shows that the node name is judged before
  // the slot's occupancy.
  EXPECT_EQ(LastMountError(), EINVAL);
  EXPECT_FALSE(CreateDriveLetterPoint('1', "/dev/zt-fixture-a"));
  EXPECT_EQ(LastMountError(), EINVAL);
}

TEST_F(MountFixtureTest, MountDriveLetterGivesUpAfterFiveAttempts) {
  // The slot stays taken in the fixture whatever the unmounts do.
  UseMounts({{"/dev/zt-fixture-other", m_root + "/G"}, {"/dev/zt-fixture-a", m_root + "/E"}});
  EXPECT_FALSE(MountDriveLetter('G', "/dev/zt-fixture-a"));
  // Five waits of 2000 ms each, ten seconds if they were really slept. The parentheses matter:
  // braces would make a vector of the two values 5 and 2000.
  EXPECT_EQ(m_waits, std::vector<int>(5, 2000));
}

TEST_F(MountFixtureTest, MountDriveLetterAtItsOwnLetterTriesOnceMore) {
  UseMounts({{"/dev/zt-fixture-a", m_root + "/E"}});
  // The fixture table goes on listing the device at E, so the call ends in success after a single
  // wait of 1000 ms.
  EXPECT_TRUE(MountDriveLetter('E', "/dev/zt-fixture-a"));
  EXPECT_EQ(m_waits, std::vector<int>{1000});
  // Letter zero and an empty node name are both answered with false.
  EXPECT_FALSE(MountDriveLetter(0, "/dev/zt-fixture-a"));
  EXPECT_FALSE(MountDriveLetter('E', ""));
}

// A sysfs tree laid out as the kernel lays it out for loop0 with two
// partitions: /sys/dev/block/M:m are links into /sys/block/NAME.
class SysfsFixtureTest : public ::testing::Test {
 protected:
  // Builds the whole tree first and switches the sysfs root last. Start and size files count
  // 512-byte sectors, as the kernel's do. The links are relative, so they resolve inside the
  // temporary directory: from sys/dev/block, ../../block/loop0 leads to sys/block/loop0.
  void SetUp() override {
    const std::string root = m_dir.path();
    const std::string disk = root + "/sys/block/loop0";
    WriteFile(disk + "/dev", "7:0\n");
    WriteFile(disk + "/size", "2048\n");
    WriteFile(disk + "/uevent", "MAJOR=7\nMINOR=0\nDEVNAME=loop0\nDEVTYPE=disk\n");
    WriteFile(disk + "/loop/backing_file", "/images/disk with space.img\n");
    WriteFile(disk + "/loop/offset", "0\n");
    WriteFile(disk + "/loop/sizelimit", "0\n");
    const struct {
      const char* name;
      const char* number;
      const char* start;
      const char* size;
      const char* dev;
    } parts[] = {{"loop0p5", "5", "1026", "62", "259:1"}, {"loop0p1", "1", "63", "900", "259:0"}};
    for (const auto& p : parts) {
      WriteFile(disk + "/" + p.name + "/partition", std::string(p.number) + "\n");
      WriteFile(disk + "/" + p.name + "/start", std::string(p.start) + "\n");
      WriteFile(disk + "/" + p.name + "/size", std::string(p.size) + "\n");
      WriteFile(disk + "/" + p.name + "/dev", std::string(p.dev) + "\n");
      std::filesystem::create_directories(root + "/sys/dev/block");
      std::filesystem::create_symlink(std::string("../../block/loop0/") + p.name,
                                      root + "/sys/dev/block/" + p.dev);
      std::filesystem::create_directories(root + "/sys/class/block");
      std::filesystem::create_symlink(std::string("../../block/loop0/") + p.name,
                                      root + "/sys/class/block/" + p.name);
    }
    // Writing this file is what creates the holders directory, which otherwise stays empty.
    WriteFile(disk + "/holders/.keep", "");
    std::filesystem::create_symlink("../../block/loop0", root + "/sys/dev/block/7:0");
    std::filesystem::create_symlink("../../block/loop0", root + "/sys/class/block/loop0");
    std::filesystem::create_directories(root + "/sys/block/sdz");  // no dev file
    SetSysfsRootForTest(root);
  }
  void TearDown() override { SetSysfsRootForTest(""); }

  test::TempDir m_dir;
};

TEST_F(SysfsFixtureTest, PartitionsOfADiskInBytesAndNumberOrder) {
  const std::vector<KernelPartition> parts = ListKernelPartitions(makedev(7, 0));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "loop0p1");
  EXPECT_EQ(parts[0].number, 1);
  // Sectors come back as bytes: 63 * 512 = 32256 for the start and 900 * 512 = 460800 for the
  // length.
  EXPECT_EQ(parts[0].startBytes, 63u * 512);
  EXPECT_EQ(parts[0].lengthBytes, 900u * 512);
  EXPECT_EQ(parts[0].dev, makedev(259, 0));
  EXPECT_EQ(parts[1].name, "loop0p5");
  EXPECT_EQ(parts[1].startBytes, 1026u * 512);
  // A partition leads to the disk whose directory contains it, while a device that is itself a
  // whole disk gives 0.
  EXPECT_EQ(WholeDiskOf(makedev(259, 1)), makedev(7, 0));
  EXPECT_EQ(WholeDiskOf(makedev(7, 0)), 0u);
  EXPECT_FALSE(HasHolders(makedev(7, 0)));  // names starting with '.' are no holders
  // The node name matches DEVNAME in the uevent file. Number 7:9 has no entry in the tree, which
  // gives an empty string and not a guessed name.
  EXPECT_EQ(DeviceNodeOf(makedev(7, 0)), "/dev/loop0");
  EXPECT_EQ(DeviceNodeOf(makedev(7, 9)), "");
}

TEST_F(SysfsFixtureTest, ClassBlockDevicesAreWholeDevicesOrPartitions) {
  // sdz is absent because the fixture links only loop0 and its partitions into sys/class/block.
  EXPECT_EQ(ListClassBlockNames(), (std::vector<std::string>{"loop0", "loop0p1", "loop0p5"}));
  KernelPartition whole, part;
  ASSERT_TRUE(ReadClassBlockDevice("loop0", &whole));
  EXPECT_EQ(whole.dev, makedev(7, 0));
  // Number 0 marks a whole device; partitions carry the number from their partition file.
  EXPECT_EQ(whole.number, 0);
  EXPECT_EQ(whole.lengthBytes, 2048u * 512);
  ASSERT_TRUE(ReadClassBlockDevice("loop0p5", &part));
  EXPECT_EQ(part.number, 5);
  EXPECT_EQ(part.startBytes, 1026u * 512);
  EXPECT_EQ(part.lengthBytes, 62u * 512);
  EXPECT_FALSE(ReadClassBlockDevice("sdz", &part));
  uint64_t start = 0;
  ASSERT_TRUE(ReadPartitionStart(makedev(259, 0), &start));
  EXPECT_EQ(start, 63u * 512);
  // A whole disk has no start file, so the call reports failure and not a start of 0.
  EXPECT_FALSE(ReadPartitionStart(makedev(7, 0), &start));
}

TEST_F(SysfsFixtureTest, LoopBindingsAndBlockNames) {
  const std::vector<LoopBinding> loops = ListLoopBindings();
  // sdz has no loop directory and so yields no binding, yet ListBlockNames() below still includes
  // it.
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].name, "loop0");
  EXPECT_EQ(loops[0].dev, makedev(7, 0));
  // The spaces inside the path are kept and only the line end is dropped.
  EXPECT_EQ(loops[0].backingFile, "/images/disk with space.img");
  EXPECT_EQ(loops[0].offsetBytes, 0u);
  EXPECT_EQ(ListBlockNames(), (std::vector<std::string>{"loop0", "sdz"}));
}

TEST(DeviceNumberTest, ParsesOnlyMajorColonMinor) {
  struct Case {
    const char* text;
    bool ok;
    dev_t dev;
  };
  // A trailing newline is accepted because sysfs dev files end in one. A missing colon, empty text
  // and non-digits are refused, and for those the output value is not checked.
  const Case cases[] = {{"8:17", true, makedev(8, 17)},
                        {"259:3\n", true, makedev(259, 3)},
                        {"8", false, 0},
                        {"", false, 0},
                        {"a:b", false, 0}};
  for (const Case& c : cases) {
    dev_t dev = 0;
    EXPECT_EQ(ParseDevNumber(c.text, &dev), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(dev, c.dev) << c.text;
    }
  }
  EXPECT_EQ(FormatDevNumber(makedev(259, 3)), "259:3");
}

TEST(RealPathTest, ResolvesOrAnswersNothing) {
  test::TempDir dir;
  const std::string file = dir.File("f");
  WriteFile(file, "x");
  std::filesystem::create_symlink(file, dir.File("link"));
  // The expected path starts from the resolved directory, since the temporary directory may itself
  // be reached through a symbolic link.
  const std::string real = RealPath(dir.path()).value() + "/f";
  EXPECT_EQ(RealPath(dir.File("link")), real);
  EXPECT_EQ(RealPath(dir.path() + "/./f"), real);
  EXPECT_FALSE(RealPath(dir.File("missing")).has_value());
}

TEST(KernelBlockTableTest, ParsesNamesNumbersAndSizes) {
  // Three of the lines are devices. The heading, the blank line, the row with a word in the size
  // column and the row that ends after the minor number must be skipped without stopping the
  // parse. The name cciss/c0d0 has to keep its slash.
  const std::string text =
      "major minor  #blocks  name\n"
      "\n"
      "   7        3    1048576 loop3\n"
      " 259        0      32768 loop3p1\n"
      " 104        0   71652960 cciss/c0d0\n"
      "   8       16 bad line\n"
      "   8       17\n";
  const std::vector<KernelBlockDevice> devices = ParseKernelBlockTable(text);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].name, "loop3");
  EXPECT_EQ(devices[0].dev, makedev(7, 3));
  // The table counts blocks of 1024 bytes, so 1048576 blocks make 1 GiB.
  EXPECT_EQ(devices[0].sizeBytes, 1048576ull * 1024);
  EXPECT_EQ(devices[1].name, "loop3p1");
  EXPECT_EQ(devices[1].dev, makedev(259, 0));
  EXPECT_EQ(devices[2].name, "cciss/c0d0");

  test::TempDir dir;
  const std::string fixture = dir.File("partitions");
  std::ofstream(fixture) << text;
  // The path override is global to the process. EXPECT_EQ carries on after a failure, so the reset
  // below is still reached.
  SetKernelBlockTablePathForTest(fixture);
  EXPECT_EQ(ReadKernelBlockTable().size(), 3u);
  SetKernelBlockTablePathForTest("");
}

TEST(KernelBlockTableTest, WholeLoopNames) {
  // A whole loop name is "loop" followed by digits and nothing else: a partition suffix, missing
  // digits or a leading character rules it out.
  const struct {
    const char* name;
    bool whole;
  } cases[] = {{"loop0", true}, {"loop127", true}, {"loop3p1", false}, {"loop", false},
               {"sda", false},  {"loopx", false},  {"xloop1", false}};
  for (const auto& c : cases) EXPECT_EQ(IsWholeLoopName(c.name), c.whole) << c.name;
}

}  // namespace
}  // namespace zt
