// The live disk list of the real program under a private X server: the
// images named with --disk are changed from outside while the window runs
// (resized with truncate, a new table written by sfdisk, a loop device
// attached and detached) and the window's control dump follows each time
// within two seconds with the user's row still selected; a format dialog
// whose partition goes (the table rewritten, the image removed) closes
// with a message naming the drive, and the image keeps what sfdisk wrote.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "program_session.h"
#include "tests/support/run_tool.h"

namespace zt::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How soon the window shows a change made outside (it waits for 300 ms of
// quiet first).
constexpr seconds kFollows{2};
constexpr const char* kRow = "* LIVEONE";

std::string Sbin(const std::string& tool) {
  for (const char* dir : {"/usr/sbin/", "/sbin/"}) {
    if (access((dir + tool).c_str(), X_OK) == 0) return dir + tool;
  }
  return tool;
}

size_t RowCount(const std::vector<DumpLine>& d) {
  size_t rows = 0;
  for (const DumpLine& l : d) rows += l.kind == "control" && l.Get("class") == "ListTextElementUI";
  return rows;
}

bool AnyTextHas(const std::vector<DumpLine>& d, const std::string& part) {
  for (const DumpLine& l : d) {
    if (l.Get("text").find(part) != std::string::npos) return true;
  }
  return false;
}

class LiveListE2eTest : public ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddImageDisk("live", 100, "start=2048,size=81920,type=c\n", {"LIVEONE"});
  }
  void SelectRow(const std::string& row) {
    ClickAt(WaitFor("ZelvaranFormatter", "", row));
    const auto d = Wait([&](const auto& d) { return SelectedRow(d) == row; });
    ASSERT_EQ(SelectedRow(d), row);
  }
  void Run(const std::vector<std::string>& argv, const std::string& input = "") {
    std::string out;
    ASSERT_EQ(test::RunTool(argv, input, &out), 0) << argv[0] << ": " << out;
  }
  std::string SfdiskDump() {
    std::string out;
    test::RunTool({Sbin("sfdisk"), "-d", ImagePath("live")}, "", &out);
    return out;
  }
  void OpenFormatDialog(const std::string& row) {
    SelectRow(row);
    const auto d = Wait([&](const auto& d) { return OffersFormat(d); });
    ClickAt(Find(d, "ZelvaranFormatter", "", "~Format partition"));
    ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the format dialog did not open";
  }
  // The classes of the windows in the dump now, and the message of a box.
  std::string WindowsNow() {
    std::string all;
    for (const DumpLine& l : Now()) {
      if (l.kind != "control") all += l.Get("class") + " ";
      if (l.Get("name") == "message") all += "[" + l.Get("text") + "] ";
    }
    return all;
  }
  // The open message box's text, once there is one.
  std::string MessageText() {
    const auto d =
        Wait([&](const auto& d) { return FindWindowLine(d, "UIMessageBox").has_value(); });
    const std::optional<DumpLine> box = FindWindowLine(d, "UIMessageBox");
    if (!box) return "";
    for (const DumpLine& l : d) {
      if (l.hwnd == box->hwnd && l.Get("name") == "message") return l.Get("text");
    }
    return "";
  }
};

TEST_F(LiveListE2eTest, OutsideChangesShowWithTheSelectionKept) {
  StartProgram();
  SelectRow(kRow);
  const size_t rows = RowCount(Now());
  ASSERT_FALSE(AnyTextHas(Now(), "164.00 MB"));

  // A truncate that grows the image: the disk's size and its gap follow.
  Run({"truncate", "-s", "164M", ImagePath("live")});
  auto d = Wait([](const auto& d) { return AnyTextHas(d, "164.00 MB"); }, kFollows);
  EXPECT_TRUE(AnyTextHas(d, "164.00 MB")) << "the resize did not show";
  EXPECT_EQ(SelectedRow(d), kRow);

  // A second partition written by sfdisk from outside splits the gap.
  Run({Sbin("sfdisk"), "-q", ImagePath("live")},
      "start=2048,size=81920,type=c\nstart=83968,size=40960,type=7\n");
  d = Wait([&](const auto& d) { return RowCount(d) == rows + 1; }, kFollows);
  EXPECT_EQ(RowCount(d), rows + 1) << "the new table did not show";
  EXPECT_EQ(SelectedRow(d), kRow);
  Capture("live_list_after_sfdisk.png");
}

TEST_F(LiveListE2eTest, LoopDeviceAttachedAndDetachedReloads) {
  if (geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  StartProgram("* DEMOFAT32", /*traced=*/true);
  SelectRow(kRow);
  const size_t rows = RowCount(Now());
  std::string device;
  ASSERT_EQ(test::RunTool({Sbin("losetup"), "-f", "--show", ImagePath("live")}, "", &device), 0)
      << device;
  while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
  // The device is the image: its attach and its detach each reload the list.
  const auto attached = m_program.WaitForLine("window: the drives changed", kFollows);
  const int detached = test::RunTool({Sbin("losetup"), "-d", device}, "", nullptr);
  ASSERT_EQ(detached, 0) << "could not detach " << device;
  EXPECT_TRUE(attached) << "no reload after " << device << " was attached";
  EXPECT_TRUE(m_program.WaitForLine("window: the drives changed", kFollows))
      << "no reload after " << device << " was detached";
  const auto d = Wait([&](const auto& d) { return RowCount(d) == rows; }, kFollows);
  EXPECT_EQ(RowCount(d), rows);
  EXPECT_EQ(SelectedRow(d), kRow);
}

TEST_F(LiveListE2eTest, OwnFormatReloadsOnce) {
  StartProgram("* DEMOFAT32", /*traced=*/true);
  OpenFormatDialog(kRow);
  // What the start printed is read first, so the next listing is the format's.
  while (m_program.ReadLine(milliseconds(300))) {
  }
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  ASSERT_TRUE(m_program.WaitForLine("window: listing", seconds(60)))
      << "the format did not reload the list: " << WindowsNow();
  const auto d = Wait([](const auto& d) {
    return !FindWindowLine(d, "UIPopUpWnd") && !FindWindowLine(d, "UIMessageBox");
  });
  ASSERT_FALSE(FindWindowLine(d, "UIMessageBox")) << MessageText();
  // The window's own writes are shown by the format's reload; the events
  // they caused bring no second one.
  EXPECT_FALSE(m_program.WaitForLine("window: the drives changed", milliseconds(1500)));
}

struct GoneCase {
  const char* what;
  bool removeImage;  // else the table is rewritten without the partition
  const char* message;
};

TEST_F(LiveListE2eTest, DialogClosesWhenItsPartitionGoes) {
  const GoneCase cases[] = {
      {"table rewritten", false, "has changed: the partition is no longer there"},
      {"image removed", true, "is no longer there; nothing was written"},
  };
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartProgram();
    OpenFormatDialog(kRow);
    const std::string newTable = "start=4096,size=81920,type=7\n";
    if (c.removeImage) {
      ASSERT_EQ(std::remove(ImagePath("live").c_str()), 0);
    } else {
      Run({Sbin("sfdisk"), "-q", ImagePath("live")}, newTable);
    }
    const std::string text = MessageText();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(ImagePath("live")), std::string::npos)
        << "the drive is not named: " << text;
    EXPECT_NE(text.find("nothing was written"), std::string::npos) << text;
    EXPECT_FALSE(FindWindowLine(Now(), "UIPopUpWnd")) << "the dialog is still open";
    Capture(std::string("live_list_dialog_closed_") + (c.removeImage ? "removed" : "rewritten") +
            ".png");
    m_program.Stop();
    if (!c.removeImage) {
      // The table is sfdisk's, untouched.
      EXPECT_NE(SfdiskDump().find("start=        4096, size=       81920, type=7"),
                std::string::npos)
          << SfdiskDump();
      // The next case starts from a fresh image again.
      ASSERT_EQ(std::remove(ImagePath("live").c_str()), 0);
    }
    m_disks.pop_back();
    AddImageDisk("live", 100, "start=2048,size=81920,type=c\n", {"LIVEONE"});
  }
}

}  // namespace
}  // namespace zt::testing
