// Listing one drive looks at that drive only: with other loop devices
// attached (each with partitions the kernel knows), `list` of an image or
// of a loop device opens no sysfs entry, no device node and no partition of
// those other devices, while a loop device bound to the listed image is
// still found (its partitions are the image's volumes). What the program
// opens is read from strace. As root, on loop devices of scratch images
// this test attaches and always detaches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <sstream>

#include "disk/platform/kernel_partition_sync.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_loop.h"

namespace zt {
namespace {

using testing::CliWorld;

// A loop device over an image, told of the given partitions; detached
// with its partitions.
using AttachedLoop = test::TestLoop;

const std::vector<KernelPartitionSpec> kParts = {{1, 2048ull * 512, 20480ull * 512},
                                                 {2, 22528ull * 512, 20480ull * 512}};
const char* const kTable =
    "label: dos\nstart=2048, size=20480, type=7\nstart=22528, size=20480, type=c\n";

class ListingReachE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SkipUnlessLoopDevices({"losetup", "sfdisk", "strace"});
    if (IsSkipped()) return;
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    m_listed = m_world.Image("listed.img", 64, kTable);
    // The others are larger than the listed image, so none of them can be
    // a loop device of it.
    for (int i = 0; i < 3; ++i) {
      const std::string image = m_world.Image("other" + std::to_string(i) + ".img", 96, kTable);
      m_others.push_back(std::make_unique<AttachedLoop>(image, kParts));
      if (!m_others.back()->ok()) GTEST_SKIP() << "cannot attach loop devices with partitions";
    }
  }

  // The paths the command opens, looks up or resolves, one line each.
  std::string TracedPaths(const std::vector<std::string>& drives) {
    const std::string trace = m_world.dir.File("trace.txt");
    // A sanitizer build's leak check cannot run under ptrace; the rest of
    // its checks do.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    // Every call that opens or looks up a path.
    const char* const traced =
        "trace=open,openat,stat,newfstatat,statx,lstat,access,"
        "faccessat,faccessat2,readlink,readlinkat";
    std::vector<std::string> argv = {
        test::FindTool("strace"), "-f", "-qq", "-E", asanOptions, "-o", trace, "-e", traced,
        testing::CliPath()};
    for (const std::string& d : drives) {
      argv.push_back("--disk");
      argv.push_back(d);
    }
    argv.push_back("list");
    std::string out, err;
    EXPECT_EQ(test::RunTool(argv, "", &out, &err), 0) << err;
    std::string text;
    EXPECT_EQ(test::RunTool({"cat", trace}, "", &text), 0);
    return text;
  }

  // Lines of the trace that name one of the other loop devices: its
  // sysfs folders (by name or by device number), its node, its partitions.
  std::vector<std::string> LinesNamingOthers(const std::string& trace) {
    std::vector<std::string> hits;
    for (const auto& other : m_others) {
      const std::regex byName(other->name() + "(p[0-9]+)?([\"/]|$)");
      const std::string byNumber = "/sys/dev/block/" + std::to_string(major(other->dev())) + ":" +
                                   std::to_string(minor(other->dev())) + "\"";
      std::istringstream lines(trace);
      std::string line;
      while (std::getline(lines, line)) {
        if (std::regex_search(line, byName) || line.find(byNumber) != std::string::npos)
          hits.push_back(line);
      }
    }
    return hits;
  }

  CliWorld m_world;
  std::string m_listed;
  std::vector<std::unique_ptr<AttachedLoop>> m_others;
};

TEST_F(ListingReachE2E, ListingAnImageOpensNothingOfOtherDevices) {
  // A loop device of the listed image itself is the same disk and is read.
  AttachedLoop alias(m_listed, kParts);
  ASSERT_TRUE(alias.ok());
  const std::string trace = TracedPaths({m_listed});
  EXPECT_EQ(LinesNamingOthers(trace), std::vector<std::string>{});
  EXPECT_NE(trace.find("/sys/block/" + alias.name() + "/loop/backing_file"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(alias.name() + "p2/start"), std::string::npos) << trace;
}

TEST_F(ListingReachE2E, ListingALoopDeviceOpensNothingOfOtherDevices) {
  AttachedLoop listed(m_listed, kParts);
  ASSERT_TRUE(listed.ok());
  const std::string trace = TracedPaths({listed.node()});
  EXPECT_EQ(LinesNamingOthers(trace), std::vector<std::string>{});
  // Its own partitions are read.
  EXPECT_NE(trace.find(listed.name() + "p2/start"), std::string::npos) << trace;
}

}  // namespace
}  // namespace zt
