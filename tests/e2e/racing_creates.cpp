/*
 * Starts one create per drive in parallel, then judges the exit codes and reads the resulting
 * partition table back through sfdisk. The link between the steps is the index k: it picks the
 * drive, the result slot and the requested offset of 50 * k MiB. Both checks return sets of MiB
 * offsets, so what the commands claimed can be compared directly with what the table holds.
 */
#include "tests/e2e/racing_creates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "tests/support/validators.h"

namespace zt::testing {

std::vector<test::CommandResult> RunCreatesAtOnce(CliWorld& world,
                                                  const std::vector<std::string>& drives,
                                                  const std::function<void()>& beside) {
  // Sized before any thread starts, so each thread writes only its own element and needs no lock;
  // growing the vector meanwhile would move elements under the writers.
  std::vector<test::CommandResult> results(drives.size());
  std::vector<std::thread> threads;
  for (size_t k = 0; k < drives.size(); ++k) {
    const std::string runtime = world.dir.File("run" + std::to_string(k));
    mkdir(runtime.c_str(), 0700);
    // k and runtime change or die with each iteration, so they are captured by value; what is
    // captured by reference outlives the threads because of the joins below.
    threads.emplace_back([&, k, runtime] {
      const std::vector<std::string> argv = {"env",
                                             "XDG_RUNTIME_DIR=" + runtime,
                                             CliPath(),
                                             "--disk",
                                             drives[k],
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
      // Keeps stderr only, which is where CheckCreateResults looks for the refusal text.
      results[k].output = err;
    });
  }
  if (beside) threads.emplace_back(beside);
  for (std::thread& t : threads) t.join();
  return results;
}

std::set<uint64_t> CheckCreateResults(const std::vector<test::CommandResult>& results,
                                      const std::vector<std::string>& drives, RaceTally* tally) {
  std::set<uint64_t> saidZero;
  for (size_t k = 0; k < results.size(); ++k) {
    const test::CommandResult& r = results[k];
    SCOPED_TRACE("through " + drives[k]);
    if (r.status == 0) {
      saidZero.insert(50 * k);
      continue;
    }
    // Left out of the tally, so its counts can add up to less than the number of commands.
    if (r.status == 2) continue;
    EXPECT_EQ(r.status, 1) << r.output;
    const bool locked = r.output.find("is in use by another program") != std::string::npos;
    const bool changed = r.output.find("changed since the disks were read") != std::string::npos;
    EXPECT_TRUE(locked || changed) << r.output;
    tally->lockedOut += locked ? 1 : 0;
    tally->refusedChanged += changed ? 1 : 0;
  }
  EXPECT_GE(saidZero.size(), 1u);
  tally->succeeded += static_cast<int>(saidZero.size());
  return saidZero;
}

std::set<uint64_t> CreatedOffsets(const std::string& img,
                                  std::set<std::tuple<int, uint64_t, uint64_t>>* parts) {
  std::set<uint64_t> offsets;
  for (const test::ToolPartition& p : test::SfdiskDump(img)) {
    EXPECT_EQ(p.type, 0x07);
    EXPECT_EQ(p.size, 40u * 2048u);
    EXPECT_GE(p.start, 63u);
    // EXPECT_GE does not stop the loop, and the unsigned subtraction below would wrap.
    if (p.start < 63) continue;
    EXPECT_EQ((p.start - 63) % 2048, 0u) << p.start;
    // 2048 sectors of 512 bytes are 1 MiB: a start of 102463 gives 102400 / 2048 = 50, the offset
    // asked for by k = 1.
    offsets.insert((p.start - 63) / 2048);
    if (parts != nullptr) parts->insert({p.number, p.start, p.size});
  }
  return offsets;
}

}  // namespace zt::testing
