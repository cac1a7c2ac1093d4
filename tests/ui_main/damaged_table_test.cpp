// A disk whose partition table is not fully trusted, built byte by byte: the
// window names it as damaged, shows its first problem while one of its rows
// is selected, and offers no new partition in its gap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main_window_fixture.h"
#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/tool_tip.h"
#include "ui/toolkit/inspect/ui_inspector.h"

namespace zt::testing {
namespace {

// A 64 MiB image whose MBR has one entry of zero length.
std::string MakeZeroLengthEntryImage(const test::TempDir& dir) {
  std::string path = dir.MakeImage("damaged.img", 64ull << 20);
  unsigned char mbr[512] = {};
  mbr[440] = 0x5A;  // disk signature
  mbr[441] = 0x17;
  unsigned char* entry = mbr + 446;
  entry[4] = 0x83;  // type, start LBA 2048, length 0
  entry[8] = 0x00;
  entry[9] = 0x08;
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_EQ(pwrite(fd, mbr, sizeof mbr, 0), 512);
  close(fd);
  return path;
}

class DamagedTableTest : public MainWindowTest {};

TEST_F(DamagedTableTest, ProblemShownAndNoCreateOffered) {
  m_driveArgs = {MakeZeroLengthEntryImage(m_dir), m_driveArgs[1]};
  UseDisks(m_driveArgs);
  OpenWindow();
  ASSERT_GE(Disks()->GetCount(), 4);
  auto* damaged = static_cast<CListTextElementUI*>(Disks()->GetItemAt(0));
  EXPECT_EQ(damaged->GetText(1), "{c #B00020}Damaged table{/c}");
  const int gap = 1;
  ASSERT_EQ(static_cast<CListTextElementUI*>(Disks()->GetItemAt(gap))->GetText(0), "*");
  EXPECT_EQ(Disks()->GetItemAt(gap)->GetUserData(), "untrusted");
  // Selecting the gap names the problem and offers no operation ...
  Click(Row(gap));
  headless::PumpUntilIdle();
  const std::string note = Pm().FindControl("note")->GetText();
  EXPECT_EQ(note.rfind("Damaged partition table: MBR entry 1", 0), 0u) << note;
  EXPECT_EQ(Operations()->GetCount(), 1);
  // ... and no context menu.
  const POINT p = Centre(Row(gap));
  headless::RightClick(m_hwnd, p.x, p.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetFocusWindow(), m_hwnd);
  // A row of a sound disk puts the usual note back.
  auto* sound = static_cast<CListTextElementUI*>(Disks()->GetItemAt(2));
  EXPECT_EQ(sound->GetText(1), "");
  Click(Row(3));
  headless::PumpUntilIdle();
  EXPECT_EQ(Pm().FindControl("note")->GetText(),
            "We recommend closing all other applications while running Zelvaran Tessaly");
  EXPECT_EQ(Disks()->GetItemAt(3)->GetUserData(), "unallocated");
}

// The damaged disk's row shows its state whole, past its narrow column,
// and names the reason in a tooltip when the pointer rests on it.
TEST_F(DamagedTableTest, StateShownWholeWithTheReasonAsTooltip) {
  m_driveArgs = {MakeZeroLengthEntryImage(m_dir), m_driveArgs[1]};
  UseDisks(m_driveArgs);
  OpenWindow();
  CControlUI* row = Row(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetToolTip().rfind("Damaged partition table: MBR entry 1", 0), 0u)
      << row->GetToolTip();
  // The state's red letters go on beyond the "File System" column, into
  // the empty ones after it.
  const TListInfoUI* info = Disks()->GetListInfo();
  ASSERT_GE(info->nColumns, 3);
  const RECT rc = row->GetPos();
  int redBeyond = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = info->rcColumn[1].right - 2; x < info->rcColumn[2].right; ++x) {
      const DWORD c = headless::PixelAt(m_hwnd, x, y);
      if (((c >> 16) & 0xFF) > 120 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 110) ++redBeyond;
    }
  }
  EXPECT_GT(redBeyond, 0) << "the state is cut at its column";
  const char* dir = std::getenv("ZT_ARTIFACT_DIR");
  if (dir != nullptr && dir[0] != '\0') {
    mkdir(dir, 0755);
    headless::SaveWindowPng(m_hwnd, std::string(dir) + "/main_window_damaged_table.png");
  }
  // The pointer rests on the row: the tip opens with the reason, and goes
  // when the pointer moves on.
  const POINT p = Centre(row);
  headless::MouseMove(m_hwnd, p.x, p.y);
  headless::MouseMove(m_hwnd, p.x + 1, p.y);
  headless::AdvanceTime(CToolTip::kDelayMs + 10);
  headless::PumpUntilIdle();
  const HWND tip = inspect::FindTopLevelWindow("ToolTipWnd");
  ASSERT_NE(tip, nullptr) << "no tooltip";
  const std::vector<inspect::ControlEntry> tree = inspect::ControlTree(tip);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].text, row->GetToolTip());
  EXPECT_EQ(GetFocusWindow(), m_hwnd) << "the tip took the focus";
  const POINT away = Centre(Pm().FindControl("note"));
  headless::MouseMove(m_hwnd, away.x, away.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(inspect::FindTopLevelWindow("ToolTipWnd"), nullptr);
}

// A tip waiting for its delay forgets a row that a reload takes away.
TEST_F(DamagedTableTest, AReloadDropsTheTipOfARowItRemoves) {
  m_driveArgs = {MakeZeroLengthEntryImage(m_dir), m_driveArgs[1]};
  UseDisks(m_driveArgs);
  OpenWindow();
  const POINT p = Centre(Row(0));
  headless::MouseMove(m_hwnd, p.x, p.y);
  m_window->ReloadDisks();
  headless::AdvanceTime(CToolTip::kDelayMs + 10);
  headless::PumpUntilIdle();
  EXPECT_EQ(inspect::FindTopLevelWindow("ToolTipWnd"), nullptr);
  // Resting on the new row shows its tip.
  headless::MouseMove(m_hwnd, p.x + 1, p.y);
  headless::AdvanceTime(CToolTip::kDelayMs + 10);
  headless::PumpUntilIdle();
  EXPECT_NE(inspect::FindTopLevelWindow("ToolTipWnd"), nullptr);
}

}  // namespace
}  // namespace zt::testing
