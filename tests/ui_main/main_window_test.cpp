// The main window over image disks: the disk list shows what the command
// line lists, block i of the disk bar is row i, the operations list and the
// context menu follow the selected row's kind, and the window commands.
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "main_window_fixture.h"
#include "stand_in.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/controls/menu_option_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"
#include "ui/toolkit/core/tab_layout_ui.h"
#include "ui/toolkit/inspect/ui_inspector.h"

namespace zt::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(MainWindowTest, RowsAreWhatTheCommandLineLists) {
  OpenWindow();
  std::vector<std::string> args = DiskArgs();
  args.insert(args.begin(), CliPath());
  args.push_back("list");
  std::string listed;
  ASSERT_EQ(test::RunTool(args, "", &listed), 0);

  // The command line prints a header per disk and one line per item; the
  // window's rows give the same lines when printed the same way.
  std::vector<std::string> want, got;
  int disk = 0;
  for (const std::string& line : Lines(listed)) {
    if (line.rfind("Disk ", 0) == 0) {
      char type[32] = {};
      int number = -1;
      ASSERT_EQ(std::sscanf(line.c_str(), "Disk %d (%31[^)])", &number, type), 2) << line;
      want.push_back("{b}Disk " + std::to_string(++disk) + " (" + type + "){/b}");
    } else if (line.find("  #  Partition") == std::string::npos && line.size() > 7) {
      want.push_back(line);
    }
  }
  ASSERT_GT(Disks()->GetCount(), 0);
  unsigned item = 0;
  for (int i = 0; i < Disks()->GetCount(); ++i) {
    auto* row = static_cast<ClistTextNodeUI*>(Disks()->GetItemAt(i));
    ASSERT_NE(row->GetNode(), nullptr);
    if (row->GetNode()->level == 0) {
      got.push_back(row->GetText(0));
      item = 0;
      EXPECT_EQ(row->GetTag(), 0u);
      EXPECT_EQ(row->GetUserData(), "");
      continue;
    }
    char line[256];
    std::snprintf(line, sizeof line, "  %3u  %-24s %-12s %-11s %-11s %-11s %-7s %s", item++,
                  row->GetText(0).c_str(), row->GetText(1).c_str(), row->GetText(2).c_str(),
                  row->GetText(3).c_str(), row->GetText(4).c_str(), row->GetText(5).c_str(),
                  row->GetText(6).c_str());
    got.push_back(line);
    EXPECT_NE(row->GetTag(), 0u) << line;
  }
  EXPECT_EQ(got, want);
  // Gaps read "*" and "Unallocated " with its blank.
  const int gap = FirstRowWithData("unallocated");
  ASSERT_GE(gap, 0);
  auto* gapRow = static_cast<CListTextElementUI*>(Disks()->GetItemAt(gap));
  EXPECT_EQ(gapRow->GetText(0), "*");
  EXPECT_EQ(gapRow->GetText(1), "Unallocated ");
}

TEST_F(MainWindowTest, BlockIStandsForRowI) {
  OpenWindow();
  std::vector<CControlUI*>* blocks = Pm().GetOptionGroup("diskoption");
  ASSERT_NE(blocks, nullptr);
  ASSERT_EQ(static_cast<int>(blocks->size()), Disks()->GetCount());
  for (int i = 0; i < Disks()->GetCount(); ++i) {
    auto* block = static_cast<CHorizontalLayoutOptionUI*>((*blocks)[i]);
    EXPECT_EQ(block->GetBlockIndex(), i);
    if (Disks()->GetItemAt(i)->GetTag() == 0) continue;  // disk headers are not clickable
    auto* bar = static_cast<CListUI*>(Pm().FindControl("diskinfo"));
    // Scroll the bar so that the block is inside it.
    const RECT& area = bar->GetPos();
    const int top = block->GetPos().top - area.top;
    SIZE pos = bar->GetScrollPos();
    pos.cy += top - 4;
    bar->SetScrollPos(pos);
    headless::PumpUntilIdle();
    Click(block);
    headless::PumpUntilIdle();
    EXPECT_EQ(Disks()->GetCurSel(), i) << "block " << i;
    for (int j = 0; j < static_cast<int>(blocks->size()); ++j) {
      EXPECT_EQ(static_cast<CHorizontalLayoutOptionUI*>((*blocks)[j])->IsSelected(), i == j);
    }
  }
  // And the other way round: selecting a row selects its block.
  const int gap = FirstRowWithData("unallocated");
  Disks()->SelectItem(gap, false);
  EXPECT_TRUE(static_cast<CHorizontalLayoutOptionUI*>((*blocks)[gap])->IsSelected());
}

// Over many disks the bar makes the partition blocks only of the disks it
// shows; a row of a disk further down, selected from the list, brings its
// disk into the bar, whose blocks are then made with that row's selected.
// The group stays in block-index order throughout.
TEST_F(MainWindowTest, BarMakesTheBlocksOfTheDisksItShows) {
  std::vector<std::string> driveSpecs;
  for (int i = 0; i < 12; ++i) {
    const std::string copy = m_dir.path() + "/many" + std::to_string(i) + ".img";
    std::string out;
    ASSERT_EQ(test::RunTool({"cp", "--sparse=always", m_driveArgs[0], copy}, "", &out), 0) << out;
    driveSpecs.push_back(copy);
  }
  UseDisks(driveSpecs);
  OpenWindow();
  std::vector<CControlUI*>* blocks = Pm().GetOptionGroup("diskoption");
  ASSERT_NE(blocks, nullptr);
  const int rows = Disks()->GetCount();
  auto inIndexOrder = [&] {
    for (size_t i = 1; i < blocks->size(); ++i) {
      if (static_cast<CHorizontalLayoutOptionUI*>((*blocks)[i - 1])->GetBlockIndex() >=
          static_cast<CHorizontalLayoutOptionUI*>((*blocks)[i])->GetBlockIndex()) {
        return false;
      }
    }
    return true;
  };
  EXPECT_LT(static_cast<int>(blocks->size()), rows);
  EXPECT_TRUE(inIndexOrder());
  auto blockOf = [&](int row) -> CHorizontalLayoutOptionUI* {
    for (CControlUI* member : *blocks) {
      auto* block = static_cast<CHorizontalLayoutOptionUI*>(member);
      if (block->GetBlockIndex() == row) return block;
    }
    return nullptr;
  };
  // The last disk's partition: no block yet.
  const int last = rows - 1;
  ASSERT_NE(Disks()->GetItemAt(last)->GetTag(), 0u);
  EXPECT_EQ(blockOf(last), nullptr);
  Disks()->SelectItem(last, true);
  headless::PumpUntilIdle();
  CHorizontalLayoutOptionUI* block = blockOf(last);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->IsSelected());
  EXPECT_EQ(block->GetOwnerList(), Disks());
  EXPECT_TRUE(inIndexOrder());
  // Its text and bar are made too, as it is in view.
  EXPECT_FALSE(block->HasDeferredContent());
  // And back: a block of that disk selects its row.
  CHorizontalLayoutOptionUI* other = blockOf(last - 1);
  ASSERT_NE(other, nullptr);
  other->Activate();
  EXPECT_EQ(Disks()->GetCurSel(), last - 1);
  EXPECT_FALSE(block->IsSelected());
  // Up from that disk's header moves to the row above, the last of the
  // disk before: the keys walk the list's rows, made blocks or not.
  const int header = last - 3;
  ASSERT_EQ(Disks()->GetItemAt(header)->GetTag(), 0u);
  Disks()->SelectItem(header, true);
  headless::PumpUntilIdle();
  headless::KeyDown(m_hwnd, VK_UP);
  headless::PumpUntilIdle();
  EXPECT_EQ(Disks()->GetCurSel(), header - 1);
}

TEST_F(MainWindowTest, ReloadButtonListsTheDisksAsTheyAreNow) {
  OpenWindow();
  const int before = Disks()->GetCount();
  ASSERT_EQ(RowOf("* NEWFAT"), -1);
  // Behind the window's back, a FAT32 partition on the blank disk (which
  // the first listing gave an empty table).
  const std::string disk1 = m_driveArgs[1];
  std::string out;
  ASSERT_EQ(
      test::RunTool({"sfdisk", "-q", "--append", disk1}, "start=2048, size=100M, type=c\n", &out),
      0)
      << out;
  ASSERT_EQ(
      test::RunTool({"mkfs.fat", "-F", "32", "--offset", "2048", "-n", "NEWFAT", disk1, "102400"},
                    "", &out),
      0)
      << out;
  Click(Pm().FindControl("reloadbtn"));
  headless::PumpUntilIdle();
  // The gap became the partition and what is left of the gap.
  EXPECT_EQ(Disks()->GetCount(), before + 1);
  const int row = RowOf("* NEWFAT");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Disks()->GetItemAt(row)->GetUserData(), "allocated");
  // The new bar's blocks stand for the new rows and select them.
  std::vector<CControlUI*>* blocks = Pm().GetOptionGroup("diskoption");
  ASSERT_NE(blocks, nullptr);
  ASSERT_EQ(static_cast<int>(blocks->size()), Disks()->GetCount());
  auto* block = static_cast<CHorizontalLayoutOptionUI*>((*blocks)[static_cast<size_t>(row)]);
  EXPECT_EQ(block->GetOwnerList(), Disks());
  block->Activate();
  EXPECT_EQ(Disks()->GetCurSel(), row);
}

TEST_F(MainWindowTest, OperationsFollowTheSelectedRow) {
  OpenWindow();
  struct Case {
    const char* data;
    int rows;
  };
  for (const Case& c : {Case{"allocated", 2}, Case{"unallocated", 1}}) {
    const int index = FirstRowWithData(c.data);
    ASSERT_GE(index, 0) << c.data;
    Click(Row(index));
    headless::PumpUntilIdle();
    EXPECT_EQ(Operations()->GetCount(), c.rows) << c.data;
    EXPECT_NE(Operations()->GetItemAt(0)->GetText().find("Operations"), std::string::npos);
    if (c.rows == 2) {
      EXPECT_NE(Operations()->GetItemAt(1)->GetText().find("Format partition"), std::string::npos);
    }
  }
  Click(Row(0));  // a disk row offers nothing
  headless::PumpUntilIdle();
  EXPECT_EQ(Operations()->GetCount(), 1);
}

TEST_F(MainWindowTest, OperationsHeaderTogglesOnlyAtItsExpander) {
  OpenWindow();
  Click(Row(FirstRowWithData("allocated")));
  headless::PumpUntilIdle();
  ASSERT_EQ(Operations()->GetCount(), 2);
  const DWORD highlight = Operations()->GetSelectedItemBkColor();
  ASSERT_NE(highlight, 0u);
  CControlUI* header = Operations()->GetItemAt(0);
  CControlUI* format = Operations()->GetItemAt(1);
  const RECT rc = header->GetPos();
  const int y = (rc.top + rc.bottom) / 2;
  // Elsewhere in the header: no toggle, but the highlight goes off.
  headless::Click(m_hwnd, rc.right - 10, y);
  EXPECT_TRUE(format->IsVisible());
  EXPECT_EQ(Operations()->GetSelectedItemBkColor(), 0u);
  // On the expander icon (level 0: pixels 2 to 26 of the row).
  headless::Click(m_hwnd, rc.left + 14, y);
  EXPECT_FALSE(format->IsVisible());
  headless::Click(m_hwnd, rc.left + 14, y);
  EXPECT_TRUE(format->IsVisible());
  // "Format partition" puts the highlight back and asks for the dialog.
  int dialogs = 0;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    ++dialogs;
    headless::KeyDown(modal, VK_ESCAPE);
  });
  Click(format);
  headless::PumpUntilIdle();
  EXPECT_EQ(Operations()->GetSelectedItemBkColor(), highlight);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(MainWindowTest, DoubleClickOnADiskRowFoldsItsPartitions) {
  OpenWindow();
  const int firstDiskRows = 3;  // the demo disk 0: NTFS, FAT32, gap
  const POINT p = Centre(Row(0));
  headless::DoubleClick(m_hwnd, p.x, p.y);
  headless::PumpUntilIdle();
  for (int i = 1; i <= firstDiskRows; ++i) EXPECT_FALSE(Disks()->GetItemAt(i)->IsVisible()) << i;
  EXPECT_TRUE(Disks()->GetItemAt(firstDiskRows + 1)->IsVisible());  // the next disk
  headless::DoubleClick(m_hwnd, p.x, p.y);
  headless::PumpUntilIdle();
  for (int i = 1; i <= firstDiskRows; ++i) EXPECT_TRUE(Disks()->GetItemAt(i)->IsVisible()) << i;
}

TEST_F(MainWindowTest, ContextMenuFollowsTheRowsKind) {
  OpenWindow();
  struct Case {
    int row;
    int page;  // -1: no menu
  };
  const Case cases[] = {
      {FirstRowWithData("allocated"), 7}, {FirstRowWithData("unallocated"), 6}, {0, -1}};
  for (const Case& c : cases) {
    ASSERT_GE(c.row, 0);
    CControlUI* row = Row(c.row);
    const POINT p = Centre(row);
    headless::RightClick(m_hwnd, p.x, p.y);
    headless::PumpUntilIdle();
    EXPECT_EQ(Disks()->GetCurSel(), c.row);
    const HWND menu = GetFocusWindow();
    if (c.page < 0) {
      EXPECT_EQ(menu, m_hwnd) << "row " << c.row;
      continue;
    }
    ASSERT_NE(menu, m_hwnd) << "no menu for row " << c.row;
    auto* pages = static_cast<CTabLayoutUI*>(ControlOf(menu, "IDR_MENU"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetCurSel(), c.page);
    RECT rc{};
    GetWindowRect(menu, &rc);
    EXPECT_EQ(rc.Width(), 150);
    EXPECT_EQ(rc.Height(), 40);
    headless::KeyDown(menu, VK_ESCAPE);
    headless::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(menu));
  }
}

TEST_F(MainWindowTest, MenuBarOptionOpensItsPage) {
  OpenWindow();
  // The shipped layout has no menu bar; an option named after a page
  // stands in for one.
  auto* option = new CMenuOptionUI;
  option->SetName("id_help");
  option->SetFixedWidth(60);
  static_cast<CContainerUI*>(Pm().FindControl("titlebar"))->Add(option);
  headless::PumpUntilIdle();
  Pm().SendNotify(option, "showmenu");
  headless::PumpUntilIdle();
  const HWND menu = inspect::FindTopLevelWindow("MenuWnd");
  ASSERT_NE(menu, nullptr);
  auto* pages = static_cast<CTabLayoutUI*>(ControlOf(menu, "IDR_MENU"));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetCurSel(), 5);
  RECT rc{};
  GetWindowRect(menu, &rc);
  EXPECT_EQ(rc.Width(), 190);
  EXPECT_EQ(rc.Height(), 130);
  POINT at{option->GetX(), option->GetY() + 25};
  ClientToScreen(m_hwnd, &at);
  EXPECT_EQ(rc.left, at.x);
  EXPECT_EQ(rc.top, at.y);
  DestroyWindow(menu);
  headless::PumpUntilIdle();
}

TEST_F(MainWindowTest, EscapeDoesNothingAndCloseButtonCloses) {
  OpenWindow();
  headless::KeyDown(m_hwnd, VK_ESCAPE);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(m_hwnd));
  Click(Pm().FindControl("closebtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_hwnd));
}

TEST_F(MainWindowTest, SystemCloseClosesTheWindow) {
  OpenWindow();
  SendMessageTo(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_hwnd));
}

TEST_F(MainWindowTest, ClosingAWindowThatOwnsItselfEndsTheMessageLoop) {
  // As the program runs it: the window deletes itself after its last
  // message and its destructor posts the quit message.
  auto* window = new CMainFrameWnd;
  const HWND h = window->Create(nullptr, "Zelvaran Tessaly", kStyle, kExStyle, 0, 0, 930, 650);
  ASSERT_NE(h, nullptr);
  headless::PumpUntilIdle();
  SendMessageTo(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 0);
}

TEST_F(MainWindowTest, MaximiseSwapsTheButtons) {
  OpenWindow();
  CControlUI* maxButton = Pm().FindControl("maxbtn");
  CControlUI* restoreButton = Pm().FindControl("restorebtn");
  ASSERT_TRUE(maxButton && restoreButton);
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
  Click(maxButton);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsZoomed(m_hwnd));
  EXPECT_FALSE(maxButton->IsVisible());
  EXPECT_TRUE(restoreButton->IsVisible());
  Click(restoreButton);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsZoomed(m_hwnd));
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
}

TEST_F(MainWindowTest, TitleBarButtonsOpenTheMakersPages) {
  WriteStandIn(m_dir.path(), "xdg-open", 0);
  ScopedEnv path("PATH", (m_dir.path() + ":/usr/bin:/bin").c_str());
  ScopedEnv site("DISKFORMATTER_SITE", "https://site.example");
  // Run as root, the page opens as the user the window was elevated for;
  // nobody's uid plays that user, in a folder that user may write.
  ScopedEnv elevated("PKEXEC_UID", geteuid() == 0 ? "65534" : nullptr);
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(m_dir.path().c_str(), 0777), 0);
  }
  OpenWindow();
  Click(Pm().FindControl("linkerbtn"));
  EXPECT_EQ(ReadArgs(m_dir.File("xdg-open.args")), "https://site.example/?ref=tessaly\n");
  std::remove(m_dir.File("xdg-open.args").c_str());
  Click(Pm().FindControl("updatebtn"));
  EXPECT_EQ(ReadArgs(m_dir.File("xdg-open.args")), "https://site.example/products?ref=tessaly\n");
}

// Running as root with no user to return to, the window starts no browser
// and shows the address in its error box instead.
TEST_F(MainWindowTest, AsRootForNobodyTheButtonsShowTheAddress) {
  if (geteuid() != 0) GTEST_SKIP() << "only a root window has no user to open pages for";
  WriteStandIn(m_dir.path(), "xdg-open", 0);
  ScopedEnv path("PATH", (m_dir.path() + ":/usr/bin:/bin").c_str());
  ScopedEnv site("DISKFORMATTER_SITE", "https://site.example");
  ScopedEnv pkexec("PKEXEC_UID", nullptr);
  ScopedEnv sudo("SUDO_UID", nullptr);
  OpenWindow();
  std::vector<std::string> boxes;
  headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
    if (phase != headless::ModalPhase::kStarted) return;
    headless::PumpUntilIdle();
    if (ControlOf(modal, "message") == nullptr) return;
    boxes.push_back(ControlOf(modal, "message")->GetText());
    Click(modal, ControlOf(modal, "okbtn"));
  });
  Click(Pm().FindControl("updatebtn"));
  headless::PumpUntilIdle();
  EXPECT_EQ(boxes,
            std::vector<std::string>{
                "Open this page in your browser: https://site.example/products?ref=tessaly"});
  struct stat st;
  EXPECT_NE(stat(m_dir.File("xdg-open.args").c_str(), &st), 0);
}

TEST_F(MainWindowTest, WithoutRightsTheListExplainsWhy) {
  OpenWindow(true);
  EXPECT_EQ(Disks()->GetCount(), 0);
  CControlUI* note = Pm().FindControl("rightsnote");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->IsVisible());
  EXPECT_EQ(note->GetText(), "To run this software you must have Administrator rights");
}

TEST_F(MainWindowTest, CreatedCentredAt930x650) {
  headless::SetWorkArea(RECT{0, 0, 1600, 1000});
  OpenWindow();
  RECT rc{};
  GetWindowRect(m_hwnd, &rc);
  EXPECT_EQ(rc.Width(), 930);
  EXPECT_EQ(rc.Height(), 650);
  EXPECT_EQ(rc.left, (1600 - 930) / 2);
  EXPECT_EQ(rc.top, (1000 - 650) / 2);
  EXPECT_STREQ(m_window->GetWindowClassName(), "ZelvaranFormatter");
}

}  // namespace
}  // namespace zt::testing
