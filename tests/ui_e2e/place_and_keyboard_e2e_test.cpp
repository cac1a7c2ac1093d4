// diskformatter driven from the keyboard and reloaded under the user's
// feet: the selected row and the list's scroll position survive a reload
// (the button, F5, the one after an operation), the arrow keys move the
// selection with the operations following, Return, the Menu key and
// Shift+F10 open the row's operation and menu, the label field's selection
// and clipboard keys, and the range slider's thumbs on the keyboard.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_session.h"
#include "tests/support/run_tool.h"

namespace zt::testing {
namespace {

class PlaceAndKeyboardTest : public ProgramSession {
 protected:
  // Six more disks of two labelled FAT partitions each, so that the disk
  // list is longer than its view; the first partition of disk 8 is large
  // enough for FAT32 with the dialog's defaults.
  void AddExtraDisks() {
    for (int i = 4; i <= 9; ++i) {
      const std::string n = std::to_string(i);
      const bool large = i == 8;
      AddImageDisk("extra" + n, large ? 200 : 16,
                   large ? ",245760,c\n,8192,c\n" : ",8192,c\n,8192,c\n",
                   {"EXTRA" + n + "A", "EXTRA" + n + "B"});
    }
  }
  // Presses `key` until the selected row is `text`, each time waiting for
  // the program to show the step.
  void StepTo(const std::string& key, const std::string& text) {
    std::vector<DumpLine> d = Now();
    for (int i = 0; i < 40 && SelectedRow(d) != text; ++i) {
      const std::optional<std::string> before = SelectedRow(d);
      Keys({key});
      d = Wait([&](const auto& now) { return SelectedRow(now) != before; });
      ASSERT_NE(SelectedRow(d), before) << key << " did not move the selection";
    }
    ASSERT_EQ(SelectedRow(d), text);
  }
  // The top of the first disk row in the window: it moves only when the
  // list scrolls.
  static int TopOfFirstRow(const std::vector<DumpLine>& d) {
    const std::optional<DumpLine> row = RowIn(d, "{b}Disk 1 (MBR){/b}");
    int l = 0, t = 0, r = 0, b = 0;
    if (!row || !row->Rect(&l, &t, &r, &b)) return 1 << 30;
    return t;
  }
  static int Number(const std::vector<DumpLine>& d, const std::string& field) {
    const std::optional<std::string> t = TextOf(d, field);
    return t && !t->empty() ? std::stoi(*t) : -1;
  }
  // Waits until the label field reads `text`.
  void ExpectLabel(const std::string& text) {
    const auto d = Wait([&](const auto& d) { return TextOf(d, "partition_label") == text; });
    EXPECT_EQ(TextOf(d, "partition_label"), text);
  }
};

TEST_F(PlaceAndKeyboardTest, ReloadKeepsTheSelectedRowAndTheScrollPosition) {
  AddExtraDisks();
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMONTFS"));
  Keys({"End"});
  StepTo("Up", "* EXTRA8A");
  const std::vector<DumpLine> before = Now();
  const int top = TopOfFirstRow(before);
  ASSERT_LT(top, 0) << "the list did not scroll: the test needs rows out of sight";
  ASSERT_TRUE(OffersFormat(before));

  // A partition appears on a disk above the selected row behind the
  // program's back; the reload button brings it in.
  std::string out;
  ASSERT_EQ(
      test::RunTool({"/usr/sbin/sfdisk", "-q", "--append", ImagePath("extra5")}, ",8192,c\n", &out),
      0)
      << out;
  ASSERT_EQ(test::RunTool({"/usr/sbin/mkfs.fat", "-n", "NEW5C", "--offset", "18432",
                           ImagePath("extra5"), "4096"},
                          "", &out),
            0)
      << out;
  ClickAt(WaitFor("ZelvaranFormatter", "reloadbtn"));
  auto d = Wait([](const auto& d) { return RowIn(d, "* NEW5C").has_value(); });
  ASSERT_TRUE(RowIn(d, "* NEW5C")) << "the reload did not show the new partition";
  EXPECT_EQ(SelectedRow(d), "* EXTRA8A");
  EXPECT_EQ(TopOfFirstRow(d), top) << "the list did not keep its scroll position";
  EXPECT_TRUE(OffersFormat(d)) << "the operations did not follow the kept selection";
  Capture("place_after_reload_button.png");

  // F5 does the same.
  ASSERT_EQ(test::RunTool({"/usr/sbin/mkfs.fat", "-n", "RELABEL6A", "--offset", "2048",
                           ImagePath("extra6"), "4096"},
                          "", &out),
            0)
      << out;
  Keys({"F5"});
  d = Wait([](const auto& d) { return RowIn(d, "* RELABEL6A").has_value(); });
  ASSERT_TRUE(RowIn(d, "* RELABEL6A")) << "F5 did not reload";
  EXPECT_EQ(SelectedRow(d), "* EXTRA8A");
  EXPECT_EQ(TopOfFirstRow(d), top);

  // The reload after an operation: Return formats the selected row, whose
  // new label is then the selection.
  ClickAt(WaitFor("ZelvaranFormatter", "", "* EXTRA8A"));
  Keys({"Return"});
  ASSERT_TRUE(WaitForFocusedWindow("UIPopUpWnd")) << "Return did not open the format dialog";
  ClickAt(WaitFor("UIPopUpWnd", "partition_label"));
  Keys({"ctrl+a"});
  Type("RENEWED8A");
  ExpectLabel("RENEWED8A");
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  d = Wait([](const auto& d) {
    return !FindWindowLine(d, "UIPopUpWnd") && RowIn(d, "* RENEWED8A").has_value();
  });
  ASSERT_TRUE(RowIn(d, "* RENEWED8A")) << "the format did not reload the list";
  EXPECT_EQ(SelectedRow(d), "* RENEWED8A");
  EXPECT_EQ(TopOfFirstRow(d), top);
  Capture("place_after_format.png");
}

TEST_F(PlaceAndKeyboardTest, ArrowsReturnAndTheMenuKeysDriveTheMainWindow) {
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMONTFS"));
  // The operations follow the arrow keys.
  StepTo("Down", "* DEMOFAT32");
  EXPECT_TRUE(OffersFormat(Now()));
  StepTo("Down", "*");
  auto d = Wait([](const auto& d) { return !OffersFormat(d); });
  EXPECT_FALSE(OffersFormat(d)) << "a gap offers the format";
  StepTo("Up", "* DEMOFAT32");
  d = Wait([](const auto& d) { return OffersFormat(d); });
  EXPECT_TRUE(OffersFormat(d)) << "the operations did not follow the selection";

  // The Menu key and Shift+F10 open the row's context menu; Escape closes
  // it, Return picks its entry.
  Keys({"Menu"});
  ASSERT_TRUE(WaitFor("MenuWnd", "FormatPartition")) << "the Menu key opened no menu";
  Capture("keyboard_context_menu.png");
  Keys({"Escape"});
  ASSERT_TRUE(WaitForNoWindow("MenuWnd"));
  Keys({"shift+F10"});
  ASSERT_TRUE(WaitFor("MenuWnd", "FormatPartition")) << "Shift+F10 opened no menu";
  ASSERT_TRUE(WaitForFocusedWindow("MenuWnd"));
  Keys({"Return"});
  ASSERT_TRUE(WaitForFocusedWindow("UIPopUpWnd")) << "Return in the menu opened no dialog";
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "partition_label"));
  Keys({"Escape"});
  ASSERT_TRUE(WaitForNoWindow("UIPopUpWnd"));

  // Return on a gap opens the create dialog.
  ASSERT_TRUE(WaitForFocusedWindow("ZelvaranFormatter"));
  StepTo("Down", "*");
  Keys({"Return"});
  ASSERT_TRUE(WaitFor("UIPopUpWnd", "partition_size")) << "Return on a gap opened no dialog";
  Keys({"Escape"});
  ASSERT_TRUE(WaitForNoWindow("UIPopUpWnd"));
  EXPECT_TRUE(m_program.Alive());
}

TEST_F(PlaceAndKeyboardTest, LabelFieldSelectsCopiesCutsAndPastes) {
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* DEMOFAT32"));
  Keys({"Return"});
  const std::optional<ScreenBox> field = WaitFor("UIPopUpWnd", "partition_label");
  ASSERT_TRUE(field) << "the format dialog did not open";
  ExpectLabel("DEMOFAT32");
  ClickAt(field);
  // Ctrl+A then typing replaces the whole text.
  Keys({"ctrl+a"});
  Type("AB");
  ExpectLabel("AB");
  // Shift+Home selects back to the start; Ctrl+C, End, Ctrl+V doubles it.
  Keys({"shift+Home", "ctrl+c", "End", "ctrl+v"});
  ExpectLabel("ABAB");
  // Shift+Right selects one letter; Ctrl+X cuts it and Ctrl+V at the end
  // puts it back there.
  Keys({"Home", "shift+Right", "ctrl+x"});
  ExpectLabel("BAB");
  Keys({"End", "ctrl+v"});
  ExpectLabel("BABA");
  // Shift+Left twice, then a letter replaces those two.
  Keys({"shift+Left", "shift+Left"});
  Type("Z");
  ExpectLabel("BAZ");
  // Shift+End from the middle, then Delete.
  Keys({"Home", "Right", "shift+End", "Delete"});
  ExpectLabel("B");
  // Tab away and back into the field selects its text: typing replaces it.
  Keys({"Tab", "shift+Tab"});
  Type("Q");
  ExpectLabel("Q");
  Keys({"ctrl+a"});
  Type("DRAGGED");
  ExpectLabel("DRAGGED");
  // A mouse drag across the text selects it.
  const auto d = Now();
  const std::optional<ScreenBox> box = Find(d, "UIPopUpWnd", "partition_label");
  ASSERT_TRUE(box);
  m_session.Drag(box->left + 2, box->cy(), box->right - 2, box->cy());
  Type("W");
  ExpectLabel("W");
  Capture("keyboard_label_field.png");
  Keys({"Escape"});
  EXPECT_TRUE(WaitForNoWindow("UIPopUpWnd"));
}

TEST_F(PlaceAndKeyboardTest, SliderThumbsMoveWithTheKeys) {
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "*"));  // disk 1's gap
  Keys({"Return"});
  const std::optional<ScreenBox> slider = WaitFor("UIPopUpWnd", "partition");
  ASSERT_TRUE(slider) << "the create dialog did not open";
  auto d = Now();
  ASSERT_EQ(Number(d, "partition_size_front"), 0);
  ASSERT_EQ(Number(d, "partition_size_back"), 0);
  const int whole = Number(d, "partition_size");
  ASSERT_GT(whole, 20);
  // A click on the right thumb (at the right end) gives it the focus.
  ClickAt(ScreenBox{slider->right - 13, slider->top, slider->right - 1, slider->bottom});
  Keys({"Left"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_back") == 1; });
  EXPECT_EQ(Number(d, "partition_size_back"), 1) << "Left did not move the right thumb";
  EXPECT_EQ(Number(d, "partition_size"), whole - 1);
  Keys({"Next"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_back") > 1; });
  const int paged = Number(d, "partition_size_back");
  EXPECT_GT(paged, 2) << "PageDown made no big step";
  // PageUp goes back up by a big step (up to the end of the range).
  Keys({"Prior"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_back") != paged; });
  EXPECT_LT(Number(d, "partition_size_back"), paged - 2);
  Keys({"Left"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_back") > 0; });
  EXPECT_GT(Number(d, "partition_size_back"), 0);
  Keys({"End"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_back") == 0; });
  EXPECT_EQ(Number(d, "partition_size_back"), 0);
  Capture("keyboard_slider.png");
  // Space moves the keys to the left thumb.
  Keys({"space", "Right", "Right"});
  d = Wait([&](const auto& d) { return Number(d, "partition_size_front") == 2; });
  EXPECT_EQ(Number(d, "partition_size_front"), 2) << "the left thumb did not move";
  EXPECT_EQ(Number(d, "partition_size"), whole - 2);
  Keys({"Escape"});
  EXPECT_TRUE(WaitForNoWindow("UIPopUpWnd"));
}

// The disk bar reads like a disk: blocks as wide as their share of the
// disk, a tiny partition still wide enough to read, and the bar scrolled to
// the disk whose row is selected.
TEST_F(PlaceAndKeyboardTest, DiskBarBlocksFollowSizesAndTheSelectedDisk) {
  AddImageDisk("tiny", 200, ",2048,c\n,245760,c\n", {"TINY1", "BIG1"});
  StartProgram();
  auto d = Now();
  auto width = [](const std::optional<ScreenBox>& b) { return b ? b->right - b->left : -1; };
  // The labels sit 10 pixels inside each side of their blocks.
  const int ntfs = width(Find(d, "ZelvaranFormatter", "", "~* DEMONTFS(")) + 20;
  const int fat = width(Find(d, "ZelvaranFormatter", "", "~* DEMOFAT32(")) + 20;
  const int gap = width(Find(d, "ZelvaranFormatter", "", "Unallocated 123.97 MB")) + 20;
  ASSERT_GT(ntfs, 20);
  ASSERT_GT(gap, 20);
  // 96.00 MB : 99.18 MB : 123.97 MB, give or take a pixel of rounding.
  EXPECT_NEAR(ntfs * 123.97 / gap, 96.0, 2.0) << ntfs << " " << gap;
  EXPECT_NEAR(fat * 123.97 / gap, 99.18, 2.0) << fat << " " << gap;
  // The fourth disk is below the bar's view until one of its rows is
  // selected.
  const std::optional<DumpLine> bar = [&]() -> std::optional<DumpLine> {
    for (const DumpLine& l : d) {
      if (l.Get("name") == "diskinfo") return l;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(bar);
  ScreenBox view;
  bar->Rect(&view.left, &view.top, &view.right, &view.bottom);
  auto inView = [&](const std::vector<DumpLine>& now, const std::string& text) {
    for (const DumpLine& l : now) {
      if (l.Get("class") != "LabelUI" || l.Get("text").rfind(text, 0) != 0) continue;
      ScreenBox b;
      l.Rect(&b.left, &b.top, &b.right, &b.bottom);
      return b.top >= view.top && b.bottom <= view.bottom;
    }
    return false;
  };
  ASSERT_FALSE(inView(d, "* TINY1")) << "the test needs the fourth disk out of the bar's view";
  ClickAt(WaitFor("ZelvaranFormatter", "", "* BIG1"));
  d = Wait([&](const auto& now) { return inView(now, "* TINY1"); });
  ASSERT_TRUE(inView(d, "* TINY1")) << "the bar did not scroll to the selected disk";
  const int tiny = width(Find(d, "ZelvaranFormatter", "", "~* TINY1(")) + 20;
  const int big = width(Find(d, "ZelvaranFormatter", "", "~* BIG1(")) + 20;
  EXPECT_GE(tiny, 72) << "a tiny partition's block is too narrow to read";
  EXPECT_LT(tiny, 80);
  // The other two share the rest by their sizes, 119.75 MB : 78.00 MB.
  const int rest = width(Find(d, "ZelvaranFormatter", "", "Unallocated 78.00 MB")) + 20;
  ASSERT_GT(rest, 20);
  EXPECT_NEAR(big * 78.0 / rest, 119.75, 2.0) << big << " " << rest;
  Capture("disk_bar_proportional.png");
}

// The skin's tooltips show when the pointer rests on their control, and
// leave the main window the keyboard.
TEST_F(PlaceAndKeyboardTest, SkinTooltipAppearsOnHover) {
  StartProgram();
  const std::optional<ScreenBox> reload = WaitFor("ZelvaranFormatter", "reloadbtn");
  ASSERT_TRUE(reload);
  m_session.MoveTo(reload->cx() - 2, reload->cy());
  m_session.MoveTo(reload->cx(), reload->cy());
  auto shown = [&](const std::vector<DumpLine>& d) {
    return Find(d, "ToolTipWnd", "", "Reload").has_value();
  };
  auto d = Wait(shown);
  ASSERT_TRUE(shown(d)) << "no tooltip over the reload button";
  const std::optional<DumpLine> main = FindWindowLine(d, "ZelvaranFormatter");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->Flag("focus")) << "the tooltip took the focus";
  Capture("tooltip_reload.png");
  const std::optional<ScreenBox> note = Find(d, "ZelvaranFormatter", "note");
  ASSERT_TRUE(note);
  m_session.MoveTo(note->cx(), note->cy());
  EXPECT_TRUE(WaitForNoWindow("ToolTipWnd")) << "the tooltip stayed";
}

// A message longer than the box's line wraps and the box grows to show it
// whole: here the format finds the disk held by another program.
TEST_F(PlaceAndKeyboardTest, ALongErrorWrapsInAGrownBox) {
  // The message names the disk by its path: a long one makes a long text.
  const std::string name = "an_image_whose_long_name_fills_more_lines_than_the_box_has_room_for";
  AddImageDisk(name, 16, ",8192,c\n", {"LONGPATH"});
  // This test holds the image's lock, as another program would.
  const int fd = open(ImagePath(name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  StartProgram();
  ClickAt(WaitFor("ZelvaranFormatter", "", "* LONGPATH"));
  Keys({"Return"});
  ClickAt(WaitFor("UIPopUpWnd", "okbtn"));
  const auto d = Wait([&](const auto& d) {
    return FindWindowLine(d, "UIMessageBox").has_value() && OnScreen(d, "UIMessageBox");
  });
  const std::optional<DumpLine> box = FindWindowLine(d, "UIMessageBox");
  close(fd);
  ASSERT_TRUE(box) << "no message box";
  std::string message;
  ScreenBox text;
  for (const DumpLine& l : d) {
    if (l.hwnd != box->hwnd || l.Get("name") != "message") continue;
    message = l.Get("text");
    l.Rect(&text.left, &text.top, &text.right, &text.bottom);
  }
  EXPECT_NE(message.find("is in use by another program; nothing was written"), std::string::npos)
      << message;
  ScreenBox rc;
  ASSERT_TRUE(box->Rect(&rc.left, &rc.top, &rc.right, &rc.bottom));
  EXPECT_GT(rc.bottom - rc.top, 150) << "the box did not grow for its text";
  EXPECT_LE(rc.bottom - rc.top, 1024);
  EXPECT_GT(text.bottom - text.top, 60) << "the text has no room for its lines";
  Capture("message_box_long_error.png");
  ClickAt(Find(d, "UIMessageBox", "okbtn"));
  EXPECT_TRUE(WaitForNoWindow("UIMessageBox"));
  EXPECT_TRUE(m_program.Alive());
}

}  // namespace
}  // namespace zt::testing
