// ZT_UI_DUMP makes a program print its windows and control trees as text
// lines when its loop goes idle: to standard output, or into a file that
// each snapshot replaces.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

const std::string kDemo = std::string(ZT_BINARY_DIR) + "/ui/zt-ui-demo";

// The demo without a display: it lays out, goes idle (a snapshot), and
// ends because nothing can happen any more.
std::string RunDemo(const std::string& dumpSetting, std::string* errors = nullptr) {
  std::string output;
  test::RunTool({"/usr/bin/env", "ZT_UI_HEADLESS=1", "ZT_UI_DUMP=" + dumpSetting, kDemo, "--title",
                 "Dump \"me\""},
                "", &output, errors);
  return output;
}

TEST(UiDumpTest, ProgramsPrintTheirWindowsAndControlsWhenAsked) {
  const std::string out = RunDemo("stdout");
  std::istringstream in(out);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u) << out;
  EXPECT_EQ(lines.front(), "zt-ui-dump begin 1");
  EXPECT_EQ(lines.back(), "zt-ui-dump end 1");
  EXPECT_EQ(lines[1].rfind("window 0x", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" class=ZtSampleWnd owner=0 rect="), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" visible=1 enabled=1 focus=1 title=\"Dump \\\"me\\\"\""),
            std::string::npos)
      << lines[1];
  EXPECT_NE(out.find(" 2 class=ButtonUI rect=550,428,630,456 visible=1 enabled=1 selected=0 "
                     "name=\"okbtn\" text=\"OK\"\n"),
            std::string::npos)
      << out;
  // A closed drop-down's rows are not shown; the chosen one is selected.
  EXPECT_NE(out.find(" class=ListLabelElementUI rect=0,0,0,0 visible=0 enabled=1 selected=1 "
                     "name=\"fs_fat32\" text=\"FAT32\"\n"),
            std::string::npos)
      << out;
  for (size_t i = 2; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("control 0x", 0), 0u) << lines[i];
}

TEST(UiDumpTest, AFileSettingHoldsTheLatestSnapshot) {
  test::TempDir dir;
  const std::string path = dir.path() + "/ui.txt";
  EXPECT_EQ(RunDemo(path), "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("zt-ui-dump begin 1\nwindow 0x", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("name=\"okbtn\""), std::string::npos);
}

TEST(UiDumpTest, NothingIsPrintedUnlessAsked) {
  for (const char* setting : {"", "0"}) EXPECT_EQ(RunDemo(setting), "") << setting;
}

}  // namespace
}  // namespace zt
