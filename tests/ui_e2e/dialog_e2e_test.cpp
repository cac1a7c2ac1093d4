// The create/format dialog of the real program under a private X server
// with a window manager, driven with xdotool and read through the control
// dump (ZT_UI_DUMP): the line naming the target after a reload, the
// create defaults on gaps that are not whole MiB, the slider's minimum with
// every cluster size, a FAT label refused with its character named, a
// removable medium that takes one partition, and the main window's minimum
// size as the window manager sees it. What the program wrote is judged by
// sfdisk and fsck.fat; screenshots go to the artefact folder.
#include <gtest/gtest.h>

#include <sstream>

#include "partition/format_size.h"
#include "program_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/validators.h"

namespace zt::testing {
namespace {

using std::chrono::seconds;

const char* const kCli = ZT_BINARY_DIR "/cli/diskformatter-cli";

// Upper bound for what takes a moment on a loaded machine; a wait ends as
// soon as its condition holds, so only a failing test waits this long.
constexpr seconds kDialogBound{90};
constexpr uint64_t kSectorsPerMiB = 2048;
// A blank image lists one gap: the table's track (63 sectors) and the last
// sector are not part of it.
constexpr uint64_t kSectorsAroundTheGap = 64;

using Box = ScreenBox;

// The partitions sfdisk lists in `after` that `before` did not have,
// extended containers left out.
std::vector<test::ToolPartition> NewVolumes(const std::vector<test::ToolPartition>& before,
                                            const std::vector<test::ToolPartition>& after) {
  std::vector<test::ToolPartition> added;
  for (const test::ToolPartition& a : after) {
    bool known = a.type == 0x05 || a.type == 0x0F;
    for (const test::ToolPartition& b : before) known |= a.start == b.start && a.size == b.size;
    if (!known) added.push_back(a);
  }
  return added;
}

class DialogE2eTest : public ProgramSession {
 protected:
  void SetUp() override {
    StartXSession();
    if (IsSkipped()) return;
    if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
    m_waitBound = kDialogBound;
  }

  // A blank image whose one gap is `gapSectors` long.
  std::string BlankDisk(const std::string& name, uint64_t gapSectors) {
    std::string path = m_dir.File(name);
    EXPECT_TRUE(test::MakeSparseFile(path, (gapSectors + kSectorsAroundTheGap) * 512));
    m_disks.push_back("--disk=" + path);
    return path;
  }
  // The image file of a drive given as "--disk=PATH[,FLAGS]".
  static std::string ImageOf(const std::string& driveSpec) {
    const std::string drive = driveSpec.substr(std::string("--disk=").size());
    return drive.substr(0, drive.find(','));
  }

  void StartProgram() { ProgramSession::StartProgram("*"); }

  // The disk-list rows whose first column is `text`, in list order.
  static std::vector<DumpLine> Rows(const std::vector<DumpLine>& d, const std::string& text) {
    std::vector<DumpLine> rows;
    for (const DumpLine& l : d) {
      if (l.kind == "control" && l.Get("class") == "ListTextElementUI" && l.Get("text") == text)
        rows.push_back(l);
    }
    return rows;
  }
  // A visible control of the window of class `cls`, by name or (name
  // empty) by its whole text; the `nth` such control; its rectangle on the
  // screen.
  static std::optional<Box> Find(const std::vector<DumpLine>& d, const std::string& cls,
                                 const std::string& name, const std::string& text = "",
                                 size_t nth = 0) {
    const std::optional<DumpLine> w = FindWindowLine(d, cls);
    if (!w) return std::nullopt;
    Box win;
    w->Rect(&win.left, &win.top, &win.right, &win.bottom);
    for (const DumpLine& l : d) {
      if (l.kind != "control" || l.hwnd != w->hwnd || !l.Flag("visible")) continue;
      const bool match = name.empty() ? l.Get("text") == text : l.Get("name") == name;
      if (!match || nth-- > 0) continue;
      Box b;
      l.Rect(&b.left, &b.top, &b.right, &b.bottom);
      const Box screen{win.left + b.left, win.top + b.top, win.left + b.right, win.top + b.bottom};
      if (screen.cy() < win.top || screen.cy() >= win.bottom) return std::nullopt;
      return screen;
    }
    return std::nullopt;
  }
  std::optional<Box> WaitFor(const std::string& cls, const std::string& name,
                             const std::string& text = "", size_t nth = 0) {
    const auto d = Wait([&](const auto& d) {
      return Find(d, cls, name, text, nth).has_value() && OnScreen(d, cls);
    });
    return Find(d, cls, name, text, nth);
  }
  std::optional<std::string> TextNow(const std::string& name) {
    return TextOf(ReadDumpFile(m_dump), name);
  }
  // The title and the message of the open message box, once there is one.
  std::pair<std::string, std::string> MessageBoxTexts() {
    const auto d = Wait([&](const auto& d) { return OnScreen(d, "UIMessageBox"); });
    const std::optional<DumpLine> box = FindWindowLine(d, "UIMessageBox");
    if (!box) return {};
    std::pair<std::string, std::string> texts;
    for (const DumpLine& l : d) {
      if (l.hwnd != box->hwnd) continue;
      if (l.Get("name") == "title") texts.first = l.Get("text");
      if (l.Get("name") == "message") texts.second = l.Get("text");
    }
    return texts;
  }

  // Gives the field the focus and replaces its text.
  void TypeInto(const std::string& field, const std::string& text) {
    ClickAt(WaitFor("UIPopUpWnd", field));
    Keys({"End"});
    Keys(std::vector<std::string>(24, "BackSpace"));
    Type(text);
    const auto typed = Wait([&](const auto& d) { return TextOf(d, field) == text; });
    ASSERT_EQ(TextOf(typed, field), text) << field;
  }
  // Opens the drop-down `list` and picks the entry whose text starts with
  // `prefix`: with a click when it is in sight, else with Down and Return.
  void Choose(const std::string& list, const std::string& prefix) {
    ClickAt(WaitFor("UIPopUpWnd", list));
    const auto open = Wait([&](const auto& d) { return OnScreen(d, "ComboWnd"); });
    ASSERT_TRUE(FindWindowLine(open, "ComboWnd")) << "the drop-down of " << list << " did not open";
    std::optional<Box> entry;
    for (const DumpLine& l : open) {
      const std::string& t = l.Get("text");
      if (l.kind == "control" && l.Get("class") == "ListLabelElementUI" &&
          t.rfind(prefix, 0) == 0 && !entry)
        entry = Find(open, "ComboWnd", "", t);
    }
    if (entry) {
      ClickAt(entry);
    } else {
      for (int i = 0; i < 40; ++i) {
        const std::optional<std::string> now = TextNow(list);
        if (now && now->rfind(prefix, 0) == 0) break;
        Keys({"Down"});
        Wait([&](const auto& d) { return TextOf(d, list) != now; });
      }
      Keys({"Return"});
    }
    const auto closed = Wait([&](const auto& d) {
      const std::optional<std::string> t = TextOf(d, list);
      return !FindWindowLine(d, "ComboWnd") && t && t->rfind(prefix, 0) == 0;
    });
    ASSERT_FALSE(FindWindowLine(closed, "ComboWnd")) << "the drop-down of " << list << " stayed";
    ASSERT_EQ(TextOf(closed, list).value_or("").rfind(prefix, 0), 0u) << list;
  }
  // Right-clicks the `nth` gap row and opens the create dialog from its
  // context menu.
  void OpenCreateDialog(size_t nth) {
    ClickAt(WaitFor("ZelvaranFormatter", "", "*", nth), 3);
    ClickAt(WaitFor("MenuWnd", "CreatePartition"));
    ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the create dialog did not open";
  }
  void OpenFormatDialog(const std::string& row) {
    ClickAt(WaitFor("ZelvaranFormatter", "", row));
    const auto op = Wait([&](const auto& d) {
      for (const DumpLine& l : d)
        if (l.Get("text").find("Format partition") != std::string::npos) return true;
      return false;
    });
    for (const DumpLine& l : op) {
      if (l.Get("text").find("Format partition") == std::string::npos) continue;
      ClickAt(Find(op, "ZelvaranFormatter", "", l.Get("text")));
      break;
    }
    ASSERT_TRUE(WaitFor("UIPopUpWnd", "okbtn")) << "the format dialog did not open";
  }
  // Presses OK and waits until the dialog is gone and one more `row` is
  // listed than before.
  void ConfirmAndWaitForRow(const std::string& row) {
    const size_t had = Rows(ReadDumpFile(m_dump), row).size();
    ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
    const auto after = Wait([&](const auto& d) {
      return FindWindowLine(d, "UIMessageBox") ||
             (!FindWindowLine(d, "UIPopUpWnd") && Rows(d, row).size() > had);
    });
    ASSERT_FALSE(FindWindowLine(after, "UIMessageBox")) << MessageBoxTexts().second;
    ASSERT_GT(Rows(after, row).size(), had) << row << " is not listed";
  }
  // The number of gap rows now.
  size_t GapRows() { return Rows(ReadDumpFile(m_dump), "*").size(); }

  // The one volume sfdisk shows in `image` that `before` lacked, judged by
  // fsck.fat; its size is `sizeMiB` taken from the gap (a logical
  // partition leaves the EBR track of it).
  void ExpectNewFatVolume(const std::string& image, const std::vector<test::ToolPartition>& before,
                          uint64_t sizeMiB, const std::string& clusterBytes = "") {
    const std::vector<test::ToolPartition> added = NewVolumes(before, test::SfdiskDump(image));
    ASSERT_EQ(added.size(), 1u) << "sfdisk shows no new partition";
    const uint64_t chosen = sizeMiB * kSectorsPerMiB;
    EXPECT_TRUE(added[0].size == chosen || added[0].size == chosen - 63) << added[0].size;
    const std::string volume = m_dir.File("check.vol");
    ASSERT_TRUE(test::ExtractVolume(image, added[0].start, added[0].size, 512, volume));
    std::string report;
    EXPECT_TRUE(test::FsckFatClean(volume, &report)) << report;
    if (!clusterBytes.empty()) {
      EXPECT_NE(report.find(" " + clusterBytes + " bytes per cluster"), std::string::npos)
          << report;
    }
    std::remove(volume.c_str());
  }
};

// A partition made on the second disk while the window runs, found after a
// reload: the format dialog names it as the window lists it. The create
// dialog names its disk and gap the same way.
TEST_F(DialogE2eTest, TargetLineNamesThePartitionOfTheSecondDiskAfterAReload) {
  UseDemoDisks();
  StartProgram();
  const std::string second = ImageOf(m_disks[1]);
  std::string json;
  ASSERT_EQ(test::RunTool({kCli, "--disk=" + second, "list", "--json"}, "", &json), 0);
  const size_t number = json.find("\"number\":");
  ASSERT_NE(number, std::string::npos) << json;
  const std::string item = std::to_string(std::stoi(json.substr(number + 9))) + ":0";
  std::string out;
  ASSERT_EQ(test::RunTool({kCli, "--disk=" + second, "create", item, "--size-mb", "64", "--type",
                           "primary", "--fs", "FAT32", "--label", "SECOND", "--letter", "none"},
                          "", &out),
            0)
      << out;
  ASSERT_EQ(test::RunTool({kCli, "--disk=" + second, "list", "--json"}, "", &json), 0);
  const size_t at = json.find("\"SECOND\"");
  ASSERT_NE(at, std::string::npos) << json;
  auto figure = [&](const std::string& key) {
    const size_t k = json.find("\"" + key + "\":", at);
    return FormatSize(std::stoll(json.substr(k + key.size() + 3)));
  };
  const std::string expected = "Disk 2 (" + second + "), partition SECOND, FAT32, " +
                               figure("capacity") + ", " + figure("used") + " used";

  ClickAt(WaitFor("ZelvaranFormatter", "reloadbtn"));
  ASSERT_TRUE(WaitFor("ZelvaranFormatter", "", "* SECOND")) << "the reload did not list it";
  OpenFormatDialog("* SECOND");
  const auto d = Wait([&](const auto& d) { return TextOf(d, "target") == expected; });
  EXPECT_EQ(TextOf(d, "target"), expected);
  Capture("ui_e2e_format_dialog_target.png");
  ClickAt(WaitFor("UIPopUpWnd", "cancelbtn"));
  Wait([](const auto& d) { return !FindWindowLine(d, "UIPopUpWnd"); });

  OpenCreateDialog(0);  // the gap of disk 1
  const auto c = Wait([](const auto& d) {
    return TextOf(d, "target").value_or("").find("unallocated space") != std::string::npos;
  });
  const std::string target = TextOf(c, "target").value_or("");
  EXPECT_EQ(target.rfind("Disk 1 (" + ImageOf(m_disks[0]) + "), unallocated space, ", 0), 0u)
      << target;
  Capture("ui_e2e_create_dialog_target.png");
  ClickAt(WaitFor("UIPopUpWnd", "cancelbtn"));
}

// OK with the create dialog's own sizes, file system, cluster size and
// type on gaps that are not whole MiB (and a large one): each partition is
// the whole MiB of its gap, inside it, and fsck.fat accepts it. Only the
// drive letter is set to none, so that nothing is mounted.
TEST_F(DialogE2eTest, UntouchedDefaultsCreateOnOddGaps) {
  const struct {
    const char* name;
    uint64_t gapSectors;
    uint64_t wholeMiB;
    const char* shown;
  } cases[] = {
      {"gap124.img", 253891, 123, "123.97 MB"},
      {"gap512.img", 1048514, 511, "511.97 MB"},
      {"gap200g.img", 200ull << 21, 200ull << 10, "200.00 GB"},
  };
  for (const auto& c : cases) BlankDisk(c.name, c.gapSectors);
  StartProgram();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string image = ImageOf(m_disks[i]);
    const std::vector<test::ToolPartition> before = test::SfdiskDump(image);
    OpenCreateDialog(0);  // the disks before this one have no gap left
    const auto d = Wait([&](const auto& d) {
      return TextOf(d, "partition_size") == std::to_string(cases[i].wholeMiB);
    });
    EXPECT_EQ(TextOf(d, "partition_size"), std::to_string(cases[i].wholeMiB));
    EXPECT_EQ(TextOf(d, "file_system"), "FAT32");
    EXPECT_EQ(TextOf(d, "cluster_size"), "Default");
    EXPECT_EQ(TextOf(d, "target"), "Disk " + std::to_string(i + 1) + " (" + image +
                                       "), unallocated space, " + cases[i].shown);
    Choose("driver_letter", "*");
    if (i == 0) Capture("ui_e2e_create_dialog_defaults.png");
    ASSERT_NO_FATAL_FAILURE(ConfirmAndWaitForRow("* NEW VOLUME"));
    ExpectNewFatVolume(image, before, cases[i].wholeMiB);
  }
}

// The slider at its minimum (a size of 1 typed is raised to it) with each
// cluster size FAT32 offers: every such partition formats, with that
// cluster size.
TEST_F(DialogE2eTest, SliderMinimumFormatsWithEveryClusterSize) {
  const std::string image = BlankDisk("clusters.img", 16ull << 21);  // 16 GiB
  StartProgram();
  const struct {
    const char* cluster;
    const char* bytes;
  } cases[] = {{"512Bytes", "512"}, {"1K", "1024"},   {"2K", "2048"},   {"4K", "4096"},
               {"8K", "8192"},      {"16K", "16384"}, {"32K", "32768"}, {"64K", "65536"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cluster);
    const std::vector<test::ToolPartition> before = test::SfdiskDump(image);
    OpenCreateDialog(0);
    Choose("cluster_size", c.cluster);
    TypeInto("partition_size", "1");
    const std::string label = std::string("CL") + c.bytes;
    TypeInto("partition_label", label);  // leaving the size field applies it
    const auto d = Wait([](const auto& d) { return TextOf(d, "partition_size") != "1"; });
    const std::string minimum = TextOf(d, "partition_size").value_or("0");
    ASSERT_GT(std::stoull(minimum), 1u);
    Choose("driver_letter", "*");
    if (std::string(c.cluster) == "64K") Capture("ui_e2e_create_dialog_minimum.png");
    ASSERT_NO_FATAL_FAILURE(ConfirmAndWaitForRow("* " + label));
    ExpectNewFatVolume(image, before, std::stoull(minimum), c.bytes);
  }
}

// "my.disk+1" cannot be a FAT label: OK shows a box naming the first
// character FAT refuses, the dialog stays open with the text, and nothing
// is written.
TEST_F(DialogE2eTest, FatLabelWithCharactersFatRefusesIsRefused) {
  UseDemoDisks();
  const std::string image = ImageOf(m_disks[0]);
  const std::string before = test::ImageHead(image, 64 << 20);
  StartProgram();
  OpenFormatDialog("* DEMOFAT32");
  TypeInto("partition_label", "my.disk+1");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto texts = MessageBoxTexts();
  EXPECT_EQ(texts.first, "Format Partition");
  EXPECT_EQ(texts.second, "A FAT volume label cannot hold '.'");
  Capture("ui_e2e_label_refused.png");
  ClickAt(WaitFor("UIMessageBox", "okbtn"));
  const auto d = Wait([](const auto& d) {
    return !FindWindowLine(d, "UIMessageBox") && FindWindowLine(d, "UIPopUpWnd");
  });
  ASSERT_TRUE(FindWindowLine(d, "UIPopUpWnd")) << "the dialog closed";
  EXPECT_EQ(TextOf(d, "partition_label"), "my.disk+1");
  ClickAt(WaitFor("UIPopUpWnd", "cancelbtn"));
  Wait([](const auto& d) { return !FindWindowLine(d, "UIPopUpWnd"); });
  EXPECT_EQ(test::ImageHead(image, 64 << 20), before);
  EXPECT_TRUE(m_program.Alive());
}

// The blank removable disk takes one partition; a second, in the space
// left behind it, is refused and nothing more is written.
TEST_F(DialogE2eTest, BlankRemovableMediumIsPartitionedOnceOnly) {
  UseDemoDisks();
  const std::string image = ImageOf(m_disks[2]);
  const std::vector<test::ToolPartition> before = test::SfdiskDump(image);
  StartProgram();
  OpenCreateDialog(GapRows() - 1);  // the gap of disk 3, the removable one
  TypeInto("partition_size", "40");
  TypeInto("partition_label", "STICK");
  Choose("driver_letter", "*");
  ASSERT_NO_FATAL_FAILURE(ConfirmAndWaitForRow("* STICK"));
  ExpectNewFatVolume(image, before, 40);
  const std::string written = test::ImageHead(image, 64 << 20);

  OpenCreateDialog(GapRows() - 1);  // what is left of it
  Choose("driver_letter", "*");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto texts = MessageBoxTexts();
  EXPECT_EQ(texts.first, "Create Partition");
  EXPECT_EQ(texts.second, "RemovableMedia can only create a partition");
  Capture("ui_e2e_removable_second_create.png");
  ClickAt(WaitFor("UIMessageBox", "okbtn"));
  Wait([](const auto& d) { return !FindWindowLine(d, "UIMessageBox"); });
  EXPECT_EQ(test::ImageHead(image, 64 << 20), written);
}

// The window manager is told the main window's minimum size, and keeps a
// resize above it.
TEST_F(DialogE2eTest, MinimumWindowSizeIsDeclaredToTheWindowManager) {
  UseDemoDisks();
  StartProgram();
  const auto d = ReadDumpFile(m_dump);
  const std::optional<DumpLine> w = FindWindowLine(d, "ZelvaranFormatter");
  ASSERT_TRUE(w);
  Box b;
  ASSERT_TRUE(w->Rect(&b.left, &b.top, &b.right, &b.bottom));
  const std::vector<std::string> ids = m_session.WindowsOfProcessAt(
      m_program.Pid(), WindowGeometry{b.left, b.top, b.right - b.left, b.bottom - b.top});
  ASSERT_FALSE(ids.empty());
  std::string hints;
  ASSERT_EQ(m_session.Run({"xprop", "-id", ids[0], "WM_NORMAL_HINTS"}, &hints), 0);
  EXPECT_NE(hints.find("minimum size: 930 by 650"), std::string::npos) << hints;
  Capture("ui_e2e_main_window_minimum.png");
}

}  // namespace
}  // namespace zt::testing
