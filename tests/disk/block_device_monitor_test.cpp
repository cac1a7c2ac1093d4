// The block device monitor on a loop device this test attaches (root
// only): the attach comes as a change of the device with the image as its
// backing file and its size, the detach as a change to size 0.
#include "disk/platform/block_device_monitor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>

#include "disk/platform/real_path.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

// The first event within the bound for which `wanted` holds.
std::optional<BlockDeviceEvent> NextEvent(
    BlockDeviceMonitor& monitor, const std::function<bool(const BlockDeviceEvent&)>& wanted) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{monitor.Fd(), POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    for (const BlockDeviceEvent& e : monitor.ReadPending()) {
      if (wanted(e)) return e;
    }
  }
  return std::nullopt;
}

TEST(BlockDeviceMonitorTest, LoopAttachAndDetachAreSeen) {
  if (geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  test::TempDir dir;
  const std::string image = dir.File("watched.img");
  std::string out;
  ASSERT_EQ(test::RunTool({"truncate", "-s", "8M", image}, "", &out), 0);
  BlockDeviceMonitor monitor;
  ASSERT_TRUE(monitor.Open(BlockEventSource())) << "no event socket";
  std::string device;
  if (test::RunTool({"/usr/sbin/losetup", "-f", "--show", image}, "", &device) != 0) {
    GTEST_SKIP() << "no loop device: " << device;
  }
  while (!device.empty() && device.back() == '\n') device.pop_back();
  struct stat st {};
  ASSERT_EQ(stat(device.c_str(), &st), 0);
  const std::string real = RealPath(image).value_or(image);
  const auto attached = NextEvent(monitor, [&](const BlockDeviceEvent& e) {
    return e.device == st.st_rdev && e.action == "change" && e.backingFile == real;
  });
  const int detached = test::RunTool({"/usr/sbin/losetup", "-d", device}, "", &out);
  ASSERT_EQ(detached, 0) << out;
  ASSERT_TRUE(attached) << "no event for the attach of " << device;
  EXPECT_FALSE(attached->isPartition);
  EXPECT_TRUE(attached->sizeKnown);
  EXPECT_EQ(attached->sizeBytes, 8u << 20);
  const auto gone = NextEvent(monitor, [&](const BlockDeviceEvent& e) {
    return e.device == st.st_rdev && e.sizeKnown && e.sizeBytes == 0;
  });
  EXPECT_TRUE(gone) << "no event for the detach of " << device;
}

}  // namespace
}  // namespace zt
