// Changes to image files seen through ImageWatch, each made by a tool we did
// not write where one does it: a table written by sfdisk, a truncate that
// resizes, a chmod, the file removed and made anew; and what is no change:
// an open for writing closed without a write (every listing does that).
#include "disk/platform/image_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "disk/platform/block_device_monitor.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

// Whether the watch became readable within a moment and then told of a change.
bool Changed(ImageWatch& watch) {
  pollfd p{watch.Fd(), POLLIN, 0};
  if (poll(&p, 1, 2000) <= 0) return false;
  return watch.ReadPending();
}

struct WatchCase {
  const char* what;
  std::function<void(const std::string& image)> act;
  bool changes;
};

TEST(ImageWatchTest, OutsideChangesCountAndPlainOpensDoNot) {
  test::TempDir dir;
  const std::string image = dir.File("stick.img");
  const std::string other = dir.File("other.img");
  auto run = [](const std::vector<std::string>& argv, const std::string& input = "") {
    std::string out;
    ASSERT_EQ(test::RunTool(argv, input, &out), 0) << argv[0] << ": " << out;
  };
  const WatchCase cases[] = {
      {"an open for writing, closed unwritten",
       [](const std::string& i) { close(open(i.c_str(), O_RDWR)); }, false},
      {"a table written by sfdisk",
       [&](const std::string& i) {
         run({"/usr/sbin/sfdisk", "-q", i}, "start=2048,type=c\n");
       },
       true},
      {"a truncate",
       [&](const std::string& i) {
         run({"truncate", "-s", "24M", i});
       },
       true},
      {"a chmod",
       [&](const std::string& i) {
         run({"chmod", "a-w", i});
       },
       true},
      {"another file of the folder",
       [&](const std::string&) {
         run({"truncate", "-s", "1M", other});
       },
       false},
      {"the image removed", [](const std::string& i) { std::remove(i.c_str()); }, true},
      {"the image made anew",
       [&](const std::string& i) {
         run({"truncate", "-s", "16M", i});
       },
       true},
  };
  run({"truncate", "-s", "16M", image});
  ImageWatch watch;
  ASSERT_GE(watch.Fd(), 0) << "no inotify";
  watch.Watch({image});
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(image);
    if (c.changes) {
      EXPECT_TRUE(Changed(watch));
    } else {
      // Nothing of ours may be waiting: a short look finds nothing.
      pollfd p{watch.Fd(), POLLIN, 0};
      EXPECT_FALSE(poll(&p, 1, 100) > 0 && watch.ReadPending());
    }
    // As after every reload.
    watch.Watch({image});
  }
}

TEST(ImageWatchTest, EventSourceFollowsTheUdevDaemon) {
  test::TempDir dir;
  EXPECT_STREQ(BlockEventSource(dir.File("control")), "kernel");
  std::string out;
  ASSERT_EQ(test::RunTool({"touch", dir.File("control")}, "", &out), 0);
  EXPECT_STREQ(BlockEventSource(dir.File("control")), "udev");
}

}  // namespace
}  // namespace zt
