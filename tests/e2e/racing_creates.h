// Creates started at once on one disk image, as several copies of the
// command line would be (sudo and a login shell, two users): each from its
// own runtime folder, command k asking for 40 MiB at 50 * k MiB into the
// disk's one gap, which starts at sector 63. The checks here say what every
// such run must show, whatever order the disk's lock let the commands in.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/cli_runner.h"

namespace zt::testing {

// How often each outcome came up, over all rounds of a test.
struct RaceTally {
  int succeeded = 0;
  int lockedOut = 0;
  int refusedChanged = 0;
};

// Runs one create per drive at once (command k is given drives[k]) and
// `beside`, when set, in a thread of its own meanwhile; waits for all.
std::vector<test::CommandResult> RunCreatesAtOnce(CliWorld& world,
                                                  const std::vector<std::string>& drives,
                                                  const std::function<void()>& beside = {});

// Checks each result: 0; 2, when the command read the table after another
// create and found its place taken (a usage error, before any write); else
// 1 with the disk's lock or the changed table as the reason. At least one
// said 0. Counts them into tally; the offsets in MiB of those that said 0.
std::set<uint64_t> CheckCreateResults(const std::vector<test::CommandResult>& results,
                                      const std::vector<std::string>& drives, RaceTally* tally);

// The partitions sfdisk (not our reader) finds on img, each checked to be
// NTFS-typed (0x07), 40 MiB and a whole MiB into the gap: their offsets in
// MiB, and as (number, start, size) in parts when given.
std::set<uint64_t> CreatedOffsets(const std::string& img,
                                  std::set<std::tuple<int, uint64_t, uint64_t>>* parts = nullptr);

}  // namespace zt::testing
