// The SDL backend on SDL's own headless "dummy" driver, in a child process
// (this test program itself runs without SDL): a window is created, painted,
// run modally to the value given to Close, and ticked by real-clock timers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zt {
namespace {

TEST(SdlBackendTest, DummyDriverRunsAWindowModallyWithTimers) {
  std::string probe = std::string(ZT_BINARY_DIR) + "/tests/ui_toolkit/zt-toolkit-sdl-probe";
  std::string cmd = "env SDL_VIDEODRIVER=dummy ZT_UI_HEADLESS= '" + probe + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof(buf), p) != nullptr) out += buf;
  int status = pclose(p);
  if (out.find("backend headless") != std::string::npos)
    GTEST_SKIP() << "SDL's dummy video driver is unavailable here:\n" << out;
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("backend sdl"), std::string::npos) << out;
  EXPECT_NE(out.find("modal 7 ticks 3 pixel FF00FF00 elapsed_ok 1"), std::string::npos) << out;
}

}  // namespace
}  // namespace zt
