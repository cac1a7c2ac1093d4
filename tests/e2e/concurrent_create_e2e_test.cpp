// Several copies of the command line started at once on one image, each
// from its own runtime folder (as sudo and a login shell, or two users,
// would): every one plans on the same table and asks for its own place in
// the one gap. Whatever order the disk's lock lets them through in, the
// final table holds exactly the partitions whose command said 0, and a
// command that did not create its partition never says 0. The rounds count
// how often each outcome came up, so a run shows that the lock and the
// changed-table refusal were both met.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <thread>

#include "tests/cli/cli_runner.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;

constexpr int kCommands = 4;
constexpr int kRounds = 5;

TEST(ConcurrentCreateE2E, FinalTableHoldsExactlyTheCreatesThatSaidZero) {
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
  CliWorld world;
  int succeeded = 0;
  int lockedOut = 0;
  int refusedChanged = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string img =
        world.Image("shared" + std::to_string(round) + ".img", 256, "label: dos\n");
    std::vector<test::CommandResult> results(kCommands);
    std::vector<std::thread> threads;
    for (int k = 0; k < kCommands; ++k) {
      const std::string runtime = world.dir.File("run" + std::to_string(k));
      mkdir(runtime.c_str(), 0700);
      threads.emplace_back([&, k, runtime] {
        // Each asks for 40 MiB at its own offset in the disk's one gap.
        const std::vector<std::string> argv = {"env",
                                               "XDG_RUNTIME_DIR=" + runtime,
                                               testing::CliPath(),
                                               "--disk",
                                               img,
                                               "create",
                                               "1:0",
                                               "--size-mb",
                                               "40",
                                               "--front-mb",
                                               std::to_string(50 * k),
                                               "--type",
                                               "primary",
                                               "--fs",
                                               "NTFS",
                                               "--letter",
                                               "none"};
        std::string out, err;
        results[k].status = test::RunTool(argv, "", &out, &err);
        results[k].output = err;
      });
    }
    // A listing among them only reads: it never waits for their locks.
    int listed = -1;
    threads.emplace_back([&] {
      listed = test::RunTool({"env", "XDG_RUNTIME_DIR=" + world.dir.File("run0"),
                              testing::CliPath(), "--disk", img, "list", "--json"});
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(listed, 0);

    // The places of the creates that said 0; the others say why not.
    std::set<uint64_t> saidZero;
    for (int k = 0; k < kCommands; ++k) {
      const test::CommandResult& r = results[k];
      if (r.status == 0) {
        saidZero.insert(static_cast<uint64_t>(50 * k));
        continue;
      }
      // 2: the command read the table after another's create was done and
      // found its place taken (a usage error, checked before any write).
      if (r.status == 2) continue;
      EXPECT_EQ(r.status, 1) << r.output;
      const bool locked = r.output.find("is in use by another program") != std::string::npos;
      const bool changed = r.output.find("changed since the disks were read") != std::string::npos;
      EXPECT_TRUE(locked || changed) << r.output;
      lockedOut += locked ? 1 : 0;
      refusedChanged += changed ? 1 : 0;
    }
    EXPECT_GE(saidZero.size(), 1u);
    succeeded += static_cast<int>(saidZero.size());

    // sfdisk, not our reader, says what the table holds: the gap starts at
    // sector 63, and a create at --front-mb F starts F MiB into it.
    std::set<uint64_t> inTable;
    for (const test::ToolPartition& p : test::SfdiskDump(img)) {
      EXPECT_EQ(p.type, 0x07);
      EXPECT_EQ(p.size, 40u * 2048u);
      ASSERT_GE(p.start, 63u);
      EXPECT_EQ((p.start - 63) % 2048, 0u) << p.start;
      inTable.insert((p.start - 63) / 2048);
    }
    EXPECT_EQ(inTable, saidZero);
  }
  RecordProperty("creates_that_said_zero", succeeded);
  RecordProperty("locked_out", lockedOut);
  RecordProperty("refused_changed_table", refusedChanged);
  std::printf("said 0: %d, locked out: %d, refused on a changed table: %d\n", succeeded, lockedOut,
              refusedChanged);
}

}  // namespace
}  // namespace zt
