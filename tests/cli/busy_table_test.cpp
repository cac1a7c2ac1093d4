// A disk whose table shows a problem while another program holds the
// drive's lock is listed as being written, not as damaged, and a create
// there is refused for the lock, not for the table; once the lock is gone
// the same bytes are a damaged table again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

constexpr uint64_t kEbr = 30720;

// The disk row of `list --json`: busy, table_trusted, the first problem and
// the index of its last gap, one per line.
std::vector<std::string> DiskRow(const std::string& json) {
  static const char* kScript =
      "import json,sys\n"
      "d=json.load(sys.stdin)['disks'][0]\n"
      "print(int(d['busy']))\n"
      "print(int(d['table_trusted']))\n"
      "print((d['table_problems'] or [''])[0])\n"
      "print([i['index'] for i in d['items'] if i['free']][-1])\n";
  std::string out;
  test::RunTool({"python3", "-c", kScript}, json, &out);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BusyTable, ATableUnderAnotherProgramsLockIsBeingWrittenNotDamaged) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  for (const char* tool : {"sfdisk", "python3"}) {
    if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  CliWorld world;
  const std::string img = world.Image("disk.img", 64,
                                      "label: dos\nstart=2048, size=20480, type=7\n"
                                      "start=30720, size=40960, type=5\n"
                                      "start=32768, size=20480, type=b\n");
  // The logical's EBR without its boot signature, as halfway through a
  // write of the chain.
  {
    const int fd = open(img.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const unsigned char zero[2] = {0, 0};
    ASSERT_EQ(pwrite(fd, zero, 2, static_cast<off_t>(kEbr * 512 + 510)), 2);
    close(fd);
  }

  // Another program writing: it holds the image's lock.
  const int holder = open(img.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  auto json = world.Run({img}, {"list", "--json"});
  ASSERT_EQ(json.rc, 0) << json.err;
  std::vector<std::string> row = DiskRow(json.out);
  ASSERT_EQ(row.size(), 4u) << json.out;
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[1], "0");
  EXPECT_EQ(row[2], "the partition table is being written by another program");
  auto text = world.Run({img}, {"list"});
  EXPECT_NE(text.out.find("Partition table being written by another program"), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("Damaged"), std::string::npos) << text.out;
  auto create = world.Run({img}, {"create", "1:" + row[3], "--size-mb", "8", "--type", "primary",
                                  "--fs", "NTFS", "--letter", "none"});
  EXPECT_EQ(create.rc, 1);
  EXPECT_NE(create.err.find("is in use by another program"), std::string::npos) << create.err;
  EXPECT_EQ(create.err.find("damaged"), std::string::npos) << create.err;
  close(holder);

  // Nobody writes it any more: the same bytes are a damaged table.
  json = world.Run({img}, {"list", "--json"});
  ASSERT_EQ(json.rc, 0) << json.err;
  row = DiskRow(json.out);
  ASSERT_EQ(row.size(), 4u) << json.out;
  EXPECT_EQ(row[0], "0");
  EXPECT_EQ(row[1], "0");
  EXPECT_NE(row[2].find("boot signature"), std::string::npos) << row[2];
}

}  // namespace
}  // namespace zt
