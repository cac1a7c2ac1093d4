// diskformatter before any window: its usage, a DISKFORMATTER_DISKS item
// that does not parse, and a missing display each end the program at once
// with a clear message on stderr, never a window and never a loop without
// one. Runs without any X server; `timeout` only bounds a program that
// would hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/private_runtime.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

const char* const kProgram = ZT_BINARY_DIR "/ui/diskformatter";

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "diskformatter not built";
    m_image = m_dir.File("disk.img");
    test::MakeSparseFile(m_image, 16 << 20);
  }

  struct Result {
    int rc = -1;
    std::string out, err;
  };
  Result Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "60", kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.rc = test::RunTool(argv, "", &r.out, &r.err);
    return r;
  }

  test::TempDir m_dir;
  std::string m_image;

 private:
  test::PrivateRuntime m_runtime{m_dir.path()};
  test::ScopedEnv m_display{"DISPLAY", nullptr};
  test::ScopedEnv m_wayland{"WAYLAND_DISPLAY", nullptr};
  test::ScopedEnv m_headless{"ZT_UI_HEADLESS", nullptr};
  test::ScopedEnv m_videoDriver{"SDL_VIDEODRIVER", nullptr};
  test::ScopedEnv m_disks{"DISKFORMATTER_DISKS", nullptr};
};

TEST_F(ProgramStart, HelpPrintsTheUsage) {
  for (const char* help : {"--help", "-h"}) {
    const Result r = Run({help});
    EXPECT_EQ(r.rc, 0) << help << "\n" << r.err;
    EXPECT_EQ(r.out.rfind("usage: diskformatter [--disk DRIVE]...", 0), 0u) << r.out;
  }
}

TEST_F(ProgramStart, WithoutADisplayItSaysSoAndEnds) {
  const Result r = Run({"--disk", m_image});
  EXPECT_EQ(r.rc, 1) << r.err;
  EXPECT_NE(r.err.find("diskformatter: cannot open the display\n"), std::string::npos) << r.err;
}

TEST_F(ProgramStart, SettingItemThatDoesNotParseRefusesToStart) {
  const std::string bad = m_dir.File("second.img") + ",bogus\x1b";
  test::ScopedEnv disks("DISKFORMATTER_DISKS", (m_image + ";" + bad + ";" + m_image).c_str());
  const Result r = Run({});
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_NE(r.err.find("diskformatter: DISKFORMATTER_DISKS: \"" + m_dir.File("second.img") +
                       ",bogus\\x1B\": unknown flag \"bogus\\x1B\"\n"),
            std::string::npos)
      << r.err;
  // The same drive named with --disk.
  const Result given = Run({"--disk", bad});
  EXPECT_EQ(given.rc, 2);
  EXPECT_NE(given.err.find("unknown flag \"bogus\\x1B\""), std::string::npos) << given.err;
}

}  // namespace
}  // namespace zt
