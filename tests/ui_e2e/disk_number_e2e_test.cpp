// One number for a disk wherever a user meets it: the window's disk row and
// disk bar header, the command line's list, its JSON "number", the D a user
// types and the message of a refused format all name the second of two
// drives "2", also when the first drive is left out of the listing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"
#include "ui_dump_reader.h"
#include "x_session.h"

namespace zt::testing {
namespace {

const char* const kProgram = ZT_BINARY_DIR "/ui/diskformatter";
const char* const kCli = ZT_BINARY_DIR "/cli/diskformatter-cli";

// An upper bound for the window to fill its list on a loaded machine; the
// wait ends as soon as the rows are there.
constexpr std::chrono::seconds kBound{60};

constexpr uint64_t kMiB = 1024 * 1024;

// The numbers each place shows for the drive labelled SECOND; -1 where it
// does not show it.
struct ShownNumbers {
  int windowRow = -1;
  int windowBar = -1;
  int list = -1;
  int json = -1;
  int message = -1;
};

class DiskNumberE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: real-window tests need X";
    for (const char* tool : {"sfdisk", "mkfs.fat", "python3"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    std::string reason;
    if (!m_session.Start(&reason)) GTEST_SKIP() << "no private X server: " << reason;
  }
  void TearDown() override {
    if (m_program.Running()) m_program.Stop();
  }

  // A 64 MiB image with one FAT16 partition labelled `label` at 1 MiB.
  std::string MbrImage(const std::string& name, const std::string& label) {
    std::string path = m_dir.MakeImage(name, 64 * kMiB);
    EXPECT_TRUE(test::SfdiskWrite(path, "label: dos\nstart=2048, size=65536, type=6\n"));
    EXPECT_EQ(test::RunTool({test::FindTool("mkfs.fat"), "-F", "16", "-n", label, "--offset",
                             "2048", path, "32768"}),
              0);
    return path;
  }
  std::string GptImage(const std::string& name) {
    std::string path = m_dir.MakeImage(name, 8 * kMiB);
    EXPECT_TRUE(test::SfdiskWrite(path, "label: gpt\n"));
    return path;
  }

  std::vector<std::string> DiskArgs(const std::vector<std::string>& drives) const {
    std::vector<std::string> args;
    for (const std::string& d : drives) args.push_back("--disk=" + d);
    return args;
  }
  std::vector<std::string> Env() const {
    return {"/usr/bin/env", "XDG_RUNTIME_DIR=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.path(),
            "DISKFORMATTER_LETTER_ROOT=" + m_dir.File("letters")};
  }
  // The command line on drives with args; its exit code.
  int Cli(const std::vector<std::string>& drives, const std::vector<std::string>& args,
          std::string* out, std::string* err) {
    std::vector<std::string> argv = Env();
    argv.push_back(kCli);
    for (const std::string& a : DiskArgs(drives)) argv.push_back(a);
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunTool(argv, "", out, err);
  }

  // The window on drives: the number of the disk row above the row
  // "* SECOND", and the header of the disk bar block at the same place
  // among the disks.
  void ReadWindow(const std::vector<std::string>& drives, const std::string& shot,
                  ShownNumbers* shown) {
    const std::string dump = m_dir.File("dump.txt");
    std::vector<std::string> argv = Env();
    argv.push_back("ZT_UI_DUMP=" + dump);
    argv.push_back(kProgram);
    for (const std::string& a : DiskArgs(drives)) argv.push_back(a);
    ASSERT_TRUE(m_program.Start(argv, m_session.Display()));
    const std::regex row(R"(\{b\}Disk (\d+) \(MBR\)\{/b\})");
    const std::regex bar(R"(Disk (\d+)\{n\}MBR\{n\}.*)");
    const auto read = [&](const std::vector<DumpLine>& d) {
      std::vector<int> rows, bars;
      int above = -1;
      int rowOfSecond = -1;
      for (const DumpLine& l : d) {
        const std::string& text = l.Get("text");
        std::smatch m;
        if (l.Get("class") == "ListTextElementUI" && std::regex_match(text, m, row)) {
          above = std::stoi(m[1]);
          rows.push_back(above);
        } else if (l.Get("class") == "ListTextElementUI" && text == "* SECOND") {
          rowOfSecond = above;
        } else if (l.Get("class") == "TextUI" && std::regex_match(text, m, bar)) {
          bars.push_back(std::stoi(m[1]));
        }
      }
      shown->windowRow = rowOfSecond;
      shown->windowBar = -1;
      for (size_t i = 0; i < rows.size() && i < bars.size(); ++i) {
        if (rows[i] == rowOfSecond) shown->windowBar = bars[i];
      }
      return rowOfSecond >= 0 && rows.size() == bars.size();
    };
    const std::vector<DumpLine> d = WaitForDump(dump, kBound, read);
    read(d);
    // The artefact once the window is on the screen: a pixel of its middle
    // is no longer the black of the empty screen.
    int left = 0, top = 0, right = 0, bottom = 0;
    const std::optional<DumpLine> window = FindWindowLine(d, "ZelvaranFormatter");
    if (window && window->Rect(&left, &top, &right, &bottom)) {
      EXPECT_TRUE(m_session.ScreenshotWhen(
          ArtifactDir() + "/" + shot, (left + right) / 2, (top + bottom) / 2,
          [](unsigned rgb) { return rgb != 0; }, kBound));
    }
    m_program.Stop();
  }

  // list, list --json and a format refused because another program holds
  // the drive's lock, each read for the drive at `second`.
  void ReadCommandLine(const std::vector<std::string>& drives, const std::string& second,
                       ShownNumbers* shown) {
    std::string out, err;
    ASSERT_EQ(Cli(drives, {"list"}, &out, &err), 0) << err;
    std::smatch m;
    const std::regex listed(R"((?:^|\n)Disk (\d+) \(MBR\) [^\n]*  )" + Escaped(second) + "\n");
    if (std::regex_search(out, m, listed)) shown->list = std::stoi(m[1]);
    EXPECT_GE(shown->list, 0) << out;

    ASSERT_EQ(Cli(drives, {"list", "--json"}, &out, &err), 0) << err;
    std::string number;
    ASSERT_EQ(test::RunTool({"python3", "-c",
                             "import json,sys\n"
                             "d=json.load(sys.stdin)\n"
                             "print([x['number'] for x in d['disks']\n"
                             "       if any(i['label']=='SECOND' for i in x['items'])][0])\n"},
                            out, &number),
              0)
        << out;
    shown->json = std::stoi(number);

    const int fd = open(second.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string before = test::ImageHead(second, 64 * kMiB);
    const int rc =
        Cli(drives, {"format", std::to_string(shown->list) + ":0", "--fs", "FAT32"}, &out, &err);
    close(fd);
    EXPECT_EQ(rc, 1) << err;
    EXPECT_TRUE(test::ImageHead(second, 64 * kMiB) == before);
    const std::regex busy("disk (\\d+) \\(" + Escaped(second) + "\\) is in use by another program");
    if (std::regex_search(err, m, busy)) shown->message = std::stoi(m[1]);
    EXPECT_GE(shown->message, 0) << err;
  }

  static std::string Escaped(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
  }

  XSession m_session;
  ChildProcess m_program;
  test::TempDir m_dir;
};

TEST_F(DiskNumberE2eTest, SecondDriveShowsOneNumberEverywhere) {
  struct Case {
    const char* what;
    bool firstLeftOut;  // a GPT drive in front, which nothing lists
  };
  for (const Case& c : {Case{"two MBR drives", false}, Case{"a left-out drive first", true}}) {
    SCOPED_TRACE(c.what);
    const std::string first = c.firstLeftOut ? GptImage("gpt.img") : MbrImage("first.img", "FIRST");
    const std::string second = MbrImage(c.firstLeftOut ? "second-b.img" : "second.img", "SECOND");
    const std::vector<std::string> drives = {first, second};

    ShownNumbers shown;
    ReadWindow(drives, c.firstLeftOut ? "disk_number_left_out_first.png" : "disk_number_two.png",
               &shown);
    ReadCommandLine(drives, second, &shown);
    // The user reads 2 in the window and types 2.
    EXPECT_EQ(shown.windowRow, 2);
    EXPECT_EQ(shown.windowBar, 2);
    EXPECT_EQ(shown.list, 2);
    EXPECT_EQ(shown.json, 2);
    EXPECT_EQ(shown.message, 2);
  }
}

}  // namespace
}  // namespace zt::testing
