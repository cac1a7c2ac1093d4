// The lines --verbose prints say what happens in words: which disk and item,
// where, how large, which file system and label. No line is a bare member
// dump ("name = value") or a lone word.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/diagnostic_lines.h"

namespace zt {
namespace {

using testing::CliWorld;

TEST(VerboseDiagnostics, ListCreateAndFormatSayWhatHappens) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string img =
      world.Image("verbose.img", 128, "label: dos\nstart=2048, size=40960, type=7\n");

  auto list = world.Run({img}, {"--verbose", "list"});
  ASSERT_EQ(list.rc, 0) << list.err;
  EXPECT_NE(list.err.find("list: disk 1 (" + img + "): MBR, 262144 sectors of 512 bytes"),
            std::string::npos)
      << list.err;
  EXPECT_EQ(test::MemberDumpLines(list.err), "");

  // Item 1 is the gap after the partition, from sector 43008 on (the
  // first cylinder boundary past it).
  auto create =
      world.Run({img}, {"--verbose", "create", "1:1", "--size-mb", "40", "--type", "primary",
                        "--fs", "FAT32", "--label", "DATA", "--letter", "none"});
  ASSERT_EQ(create.rc, 0) << create.err;
  EXPECT_NE(create.err.find("create: disk 1 item 1: start 43008, 81920 sectors, primary, FAT32, "),
            std::string::npos)
      << create.err;
  EXPECT_NE(create.err.find(", label \"DATA\", no drive letter\n"), std::string::npos)
      << create.err;
  EXPECT_EQ(test::MemberDumpLines(create.err), "");

  auto format =
      world.Run({img}, {"--verbose", "format", "1:0", "--fs", "NTFS", "--label", "Win\tdata"});
  ASSERT_EQ(format.rc, 0) << format.err;
  EXPECT_NE(format.err.find("format: disk 1 item 0 (partition 1): start 2048, 40960 sectors, to "
                            "NTFS, 4096-byte clusters, label \"Win\\tdata\"\n"),
            std::string::npos)
      << format.err;
  EXPECT_EQ(test::MemberDumpLines(format.err), "");

  // Without --verbose nothing of it is printed.
  auto quiet = world.Run({img}, {"format", "1:0", "--fs", "NTFS"});
  ASSERT_EQ(quiet.rc, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// With --verbose a format names its phases in the order it runs them, and a
// create names the table write after them; without it the output is the
// same as ever.
TEST(VerboseDiagnostics, FormatPhasesAndTheTableWriteInOrder) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string img =
      world.Image("phases.img", 128, "label: dos\nstart=2048, size=40960, type=7\n");
  // The lines of err that start with prefix, in order.
  auto linesOf = [](const std::string& err, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
  };
  const std::vector<std::string> ntfsPhases = {"clearing the old volume", "zeroing",
                                               "writing metadata",        "flushing to the disk",
                                               "writing metadata",        "flushing to the disk"};

  auto format = world.Run({img}, {"--verbose", "format", "1:0", "--fs", "NTFS"});
  ASSERT_EQ(format.rc, 0) << format.err;
  std::vector<std::string> phases;
  for (const std::string& l : linesOf(format.err, "format: "))
    if (std::find(ntfsPhases.begin(), ntfsPhases.end(), l) != ntfsPhases.end()) phases.push_back(l);
  EXPECT_EQ(phases, ntfsPhases) << format.err;

  auto create = world.Run({img}, {"--verbose", "create", "1:1", "--size-mb", "40", "--type",
                                  "primary", "--fs", "FAT32", "--letter", "none"});
  ASSERT_EQ(create.rc, 0) << create.err;
  const size_t table = create.err.find("create: writing the partition table\n");
  ASSERT_NE(table, std::string::npos) << create.err;
  EXPECT_LT(create.err.rfind("format: flushing to the disk\n"), table) << create.err;
  EXPECT_NE(create.err.find("format: read-testing the FAT area\n"), std::string::npos)
      << create.err;
  EXPECT_EQ(test::MemberDumpLines(create.err), "");

  auto quiet = world.Run({img}, {"format", "1:1", "--fs", "FAT32"});
  ASSERT_EQ(quiet.rc, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
}

}  // namespace
}  // namespace zt
