// Several copies of the command line started at once on one image, each
// from its own runtime folder (as sudo and a login shell, or two users,
// would): every one plans on the same table and asks for its own place in
// the one gap. Whatever order the disk's lock lets them through in, the
// final table holds exactly the partitions whose command said 0, and a
// command that did not create its partition never says 0. The rounds count
// how often each outcome came up, so a run shows that the lock and the
// changed-table refusal were both met.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "tests/cli/cli_runner.h"
#include "tests/e2e/racing_creates.h"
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
  testing::RaceTally tally;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string img =
        world.Image("shared" + std::to_string(round) + ".img", 256, "label: dos\n");
    const std::vector<std::string> drives(kCommands, img);
    // A listing among them only reads: it never waits for their locks.
    int listed = -1;
    const std::vector<test::CommandResult> results = testing::RunCreatesAtOnce(world, drives, [&] {
      listed = test::RunTool({"env", "XDG_RUNTIME_DIR=" + world.dir.File("run0"),
                              testing::CliPath(), "--disk", img, "list", "--json"});
    });
    EXPECT_EQ(listed, 0);
    const std::set<uint64_t> saidZero = testing::CheckCreateResults(results, drives, &tally);
    EXPECT_EQ(testing::CreatedOffsets(img), saidZero);
  }
  RecordProperty("creates_that_said_zero", tally.succeeded);
  RecordProperty("locked_out", tally.lockedOut);
  RecordProperty("refused_changed_table", tally.refusedChanged);
  std::printf("said 0: %d, locked out: %d, refused on a changed table: %d\n", tally.succeeded,
              tally.lockedOut, tally.refusedChanged);
}

}  // namespace
}  // namespace zt
