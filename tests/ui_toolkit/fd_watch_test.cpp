// Descriptors the loops wait for: a modal loop with nothing else to do
// waits for a watched pipe and runs its callback on the loop's thread when
// a byte arrives.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/window/window_api.h"
#include "ui/toolkit/window/window_system.h"

namespace zt {
namespace {

using test::TestWindow;

constexpr const char* kLayout = "<Window size='200,100'><Control/></Window>";

TEST(FdWatchTest, ModalLoopWaitsForAWatchedPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto* dlg = new TestWindow(kLayout);
  dlg->deleteOnFinal = true;
  ASSERT_NE(dlg->Create(nullptr, "dlg", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  const std::thread::id loop = std::this_thread::get_id();
  std::thread::id ranOn;
  char got = 0;
  WindowSystem::Instance().WatchFd(fds[0], POLLIN, [&, dlg] {
    ranOn = std::this_thread::get_id();
    ASSERT_EQ(read(fds[0], &got, 1), 1);
    dlg->Close(5);
  });
  // The byte comes once the loop waits: nothing else could end it.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(write(fds[1], "x", 1), 1);
  });
  EXPECT_EQ(dlg->ShowModal(), 5u);
  writer.join();
  WindowSystem::Instance().UnwatchFd(fds[0]);
  EXPECT_EQ(got, 'x');
  EXPECT_EQ(ranOn, loop);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zt
