// A drive's lock keeps out only what writes that drive: while another
// program holds one disk's lock, a create on another disk goes ahead and
// `list` reads both without waiting for the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

TEST(LockScope, OtherDisksAndTheListingDoNotWaitForAHeldDisk) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  CliWorld world;
  const std::string held =
      world.Image("held.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  const std::string free = world.Image("free.img", 64, "label: dos\n");
  const std::string heldBefore = test::ImageHead(held, 64 << 20);
  int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

  auto create = world.Run({held, free}, {"create", "2:0", "--size-mb", "20", "--type", "primary",
                                         "--fs", "NTFS", "--letter", "none"});
  EXPECT_EQ(create.rc, 0) << create.err;
  auto list = world.Run({held, free}, {"list", "--json"});
  EXPECT_EQ(list.rc, 0) << list.err;
  bool ok = false;
  const auto items = testing::ParseListJson(list.out, &ok);
  ASSERT_TRUE(ok) << list.out;
  int heldPartitions = 0, freePartitions = 0;
  for (const auto& it : items) {
    if (it.free) continue;
    ++(it.disk == 1 ? heldPartitions : freePartitions);
  }
  EXPECT_EQ(heldPartitions, 1);
  EXPECT_EQ(freePartitions, 1);
  auto format = world.Run({held, free}, {"format", "1:0", "--fs", "NTFS"});
  EXPECT_EQ(format.rc, 1);
  EXPECT_NE(format.err.find("disk 1 (" + held + ") is in use by another program"),
            std::string::npos)
      << format.err;
  close(fd);

  EXPECT_TRUE(test::ImageHead(held, 64 << 20) == heldBefore);
  const auto table = test::SfdiskDump(free);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].type, 0x07);
}

}  // namespace
}  // namespace zt
