// The disk bar: blocks built by the builders inside disabled list rows, as
// the main window builds them, their selection in sync with the disk list
// in both directions, clicks and right clicks, and where the selected looks
// are drawn.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/controls/disk_bar_builder.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/toolkit/controls/list_container_element_ui.h"
#include "ui/toolkit/controls/progress_ui.h"
#include "ui/toolkit/controls/text_ui.h"

namespace zt::testing {
namespace {

using Node = CListExUI::Node;

// Colours of the skin's block images.
constexpr DWORD kDiskBg = 0xFFFBFCFD;
constexpr DWORD kTreeSelect = 0xFFD6E6FA;
constexpr DWORD kTreeHot = 0xFFFDE9C8;
constexpr DWORD kToolbarHover = 0xFFE3EEFB;

class DiskBarTest : public ControlsTest {
 protected:
  // Two disks: disk 1 with a boot partition and a gap, disk 2 with one
  // partition; rows and blocks in the same order (row/block 0 disk 1, 1 and
  // 2 its items, 3 disk 2, 4 its partition).
  void SetUp() override {
    ControlsTest::SetUp();
    Open(
        "<VerticalLayout bkcolor='#FFFFFFFF'>"
        "<DiskList name='disklist' height='180'/>"
        "<List name='diskinfo' height='130'/></VerticalLayout>",
        600, 320);
    CDiskListUI* list = DiskList();
    auto* info = Find<CListUI>("diskinfo");
    list->RemoveAll();
    info->RemoveAll();
    ResetBlockCounter();
    const struct {
      const char* text;
      bool boot;
    } parts[2][2] = {{{"C: WIN(NTFS) 40.00 GB", true}, {"Unallocated 10.00 GB", false}},
                     {{"D: DATA(FAT32) 8.00 GB", false}, {nullptr, false}}};
    for (int d = 0; d < 2; ++d) {
      Node* disk = list->AppendNode("{b}Disk " + std::to_string(d + 1) + " (MBR){/b}|", nullptr);
      auto* row = new CListContainerElementUI;
      row->SetFixedHeight(60);
      row->SetEnabled(false);
      info->Add(row);
      auto* diskBlock = new CHorizontalLayoutOptionUI;
      row->Add(diskBlock);
      diskBlock->SetGroup("diskoption");
      BuildDiskHeader(diskBlock, "Disk " + std::to_string(d + 1) + "{n}MBR{n}50.00 GB");
      m_diskBlocks.push_back(diskBlock);
      m_blocks.push_back(diskBlock);
      for (const auto& p : parts[d]) {
        if (p.text == nullptr) continue;
        list->AppendNode(std::string(p.text) + "|", disk);
        m_blocks.push_back(AddPartitionBlock(diskBlock, p.text, 40000, 12500, 27500, p.boot, true));
      }
      diskBlock->SetOwnerList(list);
    }
    Settle();
    ClearNotes();
  }

  CDiskListUI* DiskList() { return Find<CDiskListUI>("disklist"); }
  std::vector<bool> Selection() {
    std::vector<bool> out;
    for (auto* b : m_blocks) out.push_back(b->IsSelected());
    return out;
  }
  // A point inside a partition block that none of its children covers.
  static POINT FreePoint(const CControlUI* block) {
    const RECT& rc = block->GetPos();
    return POINT{rc.left + 4, rc.top + 4};
  }

  std::vector<CHorizontalLayoutOptionUI*> m_diskBlocks;
  std::vector<CHorizontalLayoutOptionUI*> m_blocks;
};

TEST_F(DiskBarTest, BlocksAreNumberedInListOrder) {
  ASSERT_EQ(m_blocks.size(), 5u);
  EXPECT_EQ(GetBlockCounter(), 5);
  std::vector<CControlUI*>* group = Pm().GetOptionGroup("diskoption");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m_blocks[i]->GetBlockIndex(), i);
    EXPECT_EQ((*group)[i], m_blocks[i]);
    EXPECT_EQ(m_blocks[i]->GetOwnerList(), DiskList());
    EXPECT_EQ(m_blocks[i]->GetClass(), "HorizontalLayoutOptionUI");
  }
  ResetBlockCounter();
  EXPECT_EQ(GetBlockCounter(), 0);
}

TEST_F(DiskBarTest, HeaderAndPartitionBlocksHaveTheirParts) {
  CHorizontalLayoutOptionUI* header = m_diskBlocks[0];
  EXPECT_EQ(header->GetInset(), (RECT{4, 4, 4, 4}));
  EXPECT_EQ(header->GetSelectedImage(), "file='toolbar_hover.png' corner='1,1,1,1'");
  auto* column = static_cast<CContainerUI*>(header->GetItemAt(0));
  EXPECT_EQ(column->GetFixedWidth(), 90);
  auto* text = static_cast<CTextUI*>(column->GetItemAt(0));
  EXPECT_EQ(text->GetClass(), "TextUI");
  EXPECT_TRUE(text->IsShowHtml());
  const std::string headerText = "Disk 1{n}MBR{n}50.00 GB";
  EXPECT_EQ(text->GetText(), headerText + std::string(50 - headerText.size(), ' '));

  CHorizontalLayoutOptionUI* boot = m_blocks[1];
  EXPECT_EQ(boot->GetParent(), header);
  EXPECT_EQ(boot->GetBkImage(), "file='disk_bg.png' corner='8,8,8,8'");
  EXPECT_EQ(boot->GetSelectedImage(), "file='tree_hot.bmp' corner='2,1,2,1'");
  EXPECT_EQ(m_blocks[2]->GetSelectedImage(), "file='tree_select.bmp' corner='2,1,2,1'");
  EXPECT_TRUE(boot->IsContextMenuUsed());
  EXPECT_EQ(boot->GetFixedWidth(), 0);
  EXPECT_EQ(boot->GetGroup(), "diskoption");
  auto* inner = static_cast<CContainerUI*>(boot->GetItemAt(0));
  EXPECT_EQ(inner->GetInset(), (RECT{10, 10, 10, 0}));
  EXPECT_EQ(inner->GetItemAt(0)->GetText(), "C: WIN(NTFS) 40.00 GB");
  auto* bar = static_cast<CProgressUI*>(inner->GetItemAt(1));
  EXPECT_EQ(bar->GetClass(), "ProgressUI");
  EXPECT_EQ(bar->GetMinValue(), 0);
  EXPECT_EQ(bar->GetMaxValue(), 40000);
  EXPECT_EQ(bar->GetValue(), 12500);
  EXPECT_EQ(bar->GetMaxHeight(), 12);
  EXPECT_EQ(bar->GetForeImage(), "file='progress_fore.png' corner='3,3,3,3'");
  EXPECT_EQ(bar->GetBkImage(), "file='progress_back.png' corner='3,3,3,3'");
  EXPECT_LE(bar->GetHeight(), 12);
}

// Clicking the second partition block of the first disk selects row 2,
// deselects every other block and reports "itemclick" from row 2.
TEST_F(DiskBarTest, ClickOnABlockSelectsItsRowAndReportsARowClick) {
  m_blocks[4]->SetSelected(true);
  ClearNotes();
  const POINT pt = FreePoint(m_blocks[2]);
  headless::Click(m_hwnd, pt.x, pt.y);
  EXPECT_EQ(DiskList()->GetCurSel(), 2);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false, false}));
  ASSERT_FALSE(NotesOf("itemclick").empty());
  bool fromRow2 = false;
  for (size_t i = 0; i < m_window->notes.size(); ++i) {
    if (m_window->notes[i].rfind("itemclick", 0) == 0)
      fromRow2 = m_window->senders[i] == DiskList()->GetItemAt(2);
  }
  EXPECT_TRUE(fromRow2);

  // A click on a block's label reaches the block too.
  auto* inner = static_cast<CContainerUI*>(m_blocks[1]->GetItemAt(0));
  Click(inner->GetItemAt(0));
  EXPECT_EQ(DiskList()->GetCurSel(), 1);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, false, false}));
}

// A block whose row is hidden (its disk collapsed) is selected, but no row
// is, so no click on a row is reported.
TEST_F(DiskBarTest, BlockOfAHiddenRowReportsNoRowClick) {
  DiskList()->SetNodeExpanded(DiskList()->GetRootNode()->child(0), false);
  Settle();
  const POINT pt = FreePoint(m_blocks[2]);
  headless::Click(m_hwnd, pt.x, pt.y);
  EXPECT_TRUE(m_blocks[2]->IsSelected());
  EXPECT_EQ(DiskList()->GetCurSel(), -1);
  EXPECT_TRUE(NotesOf("itemclick").empty());
}

TEST_F(DiskBarTest, PressThenReleaseOutsideDoesNotSelect) {
  const POINT down = FreePoint(m_blocks[2]);
  headless::MouseMove(m_hwnd, down.x, down.y);
  headless::LeftDown(m_hwnd, down.x, down.y);
  EXPECT_NE(m_blocks[2]->GetButtonState() & UISTATE_CAPTURED, 0u);
  const POINT up = FreePoint(m_blocks[4]);
  headless::LeftUp(m_hwnd, up.x, up.y);
  EXPECT_EQ(m_blocks[2]->GetButtonState() & (UISTATE_CAPTURED | UISTATE_PUSHED), 0u);
  EXPECT_EQ(Selection(), (std::vector<bool>(5, false)));
  EXPECT_TRUE(NotesOf("itemclick").empty());
}

TEST_F(DiskBarTest, RightClickSelectsLikeALeftClick) {
  const POINT pt = FreePoint(m_blocks[4]);
  headless::RightClick(m_hwnd, pt.x, pt.y);
  EXPECT_EQ(DiskList()->GetCurSel(), 4);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(NotesOf("itemclick").size(), 1u);
  // The block uses a context menu: the window is asked for it.
  EXPECT_EQ(NotesOf("menu").size(), 1u);
}

TEST_F(DiskBarTest, SelectingARowSelectsItsBlock) {
  EXPECT_TRUE(DiskList()->SelectItem(3));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, true, false}));
  ClearNotes();
  EXPECT_TRUE(DiskList()->SelectItem(3));
  EXPECT_TRUE(m_window->notes.empty());
  // A click on a row does the same.
  Click(DiskList()->GetItemAt(1));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(DiskBarTest, SelectedLooksAreDrawnOverTheWholeBlockBelowItsChildren) {
  auto colourAt = [&](CControlUI* block) {
    const POINT pt = FreePoint(block);
    return Pixel(pt.x, pt.y);
  };
  EXPECT_TRUE(Near(colourAt(m_blocks[2]), kDiskBg)) << std::hex << colourAt(m_blocks[2]);
  DiskList()->SelectItem(2);
  Settle();
  EXPECT_TRUE(Near(colourAt(m_blocks[2]), kTreeSelect)) << std::hex << colourAt(m_blocks[2]);
  // The corners of the selected block and the bottom right too: the image
  // covers the block, not only its inset.
  const RECT rc = m_blocks[2]->GetPos();
  EXPECT_TRUE(Near(Pixel(rc.right - 4, rc.bottom - 4), kTreeSelect));
  EXPECT_TRUE(Near(colourAt(m_blocks[1]), kDiskBg));
  // The usage bar is still drawn over the selection.
  auto* inner = static_cast<CContainerUI*>(m_blocks[2]->GetItemAt(0));
  const RECT bar = inner->GetItemAt(1)->GetPos();
  EXPECT_TRUE(Near(Pixel(bar.left + 3, (bar.top + bar.bottom) / 2), 0xFF3D7FD6));
  KeepPicture("disk_bar_selected_block");

  DiskList()->SelectItem(1);  // the boot partition
  Settle();
  EXPECT_TRUE(Near(colourAt(m_blocks[1]), kTreeHot)) << std::hex << colourAt(m_blocks[1]);
  EXPECT_TRUE(Near(colourAt(m_blocks[2]), kDiskBg));

  DiskList()->SelectItem(0);  // the disk header
  Settle();
  const RECT header = m_diskBlocks[0]->GetPos();
  EXPECT_TRUE(Near(Pixel(header.left + 2, header.top + 2), kToolbarHover));
  EXPECT_TRUE(Near(colourAt(m_blocks[1]), kDiskBg));
}

TEST_F(DiskBarTest, GroupMembershipFollowsTheGroupName) {
  CHorizontalLayoutOptionUI* block = m_blocks[2];
  block->SetGroup("diskoption");  // unchanged
  EXPECT_EQ(Pm().GetOptionGroup("diskoption")->size(), 5u);
  EXPECT_FALSE(Pm().AddOptionGroup("diskoption", block));  // a member joins once
  EXPECT_EQ(Pm().GetOptionGroup("diskoption")->size(), 5u);
  block->SetGroup("");  // leaves the group, in the manager too
  EXPECT_EQ(block->GetGroup(), "");
  EXPECT_EQ(Pm().GetOptionGroup("diskoption")->size(), 4u);
  block->SetGroup("");
  block->SetGroup("other");
  ASSERT_NE(Pm().GetOptionGroup("other"), nullptr);
  EXPECT_EQ(Pm().GetOptionGroup("other")->size(), 1u);
  block->SetGroup("diskoption");
  EXPECT_EQ(Pm().GetOptionGroup("other"), nullptr);
  EXPECT_EQ(Pm().GetOptionGroup("diskoption")->back(), block);

  // A destroyed block leaves its group.
  auto* header = m_diskBlocks[1];
  header->Remove(m_blocks[4]);
  m_blocks.pop_back();
  headless::PumpUntilIdle();
  EXPECT_EQ(Pm().GetOptionGroup("diskoption")->size(), 4u);
}

// Emptying the bar, as every reload does, empties the group.
TEST_F(DiskBarTest, EmptyingTheBarEmptiesTheGroup) {
  // Removing one disk row (destroyed later) takes its blocks out at once.
  auto* info = Find<CListUI>("diskinfo");
  ASSERT_TRUE(info->RemoveAt(1)) << info->GetCount();
  ASSERT_NE(Pm().GetOptionGroup("diskoption"), nullptr);
  EXPECT_EQ(*Pm().GetOptionGroup("diskoption"),
            (std::vector<CControlUI*>{m_blocks[0], m_blocks[1], m_blocks[2]}));
  info->RemoveAll();
  m_blocks.clear();
  m_diskBlocks.clear();
  EXPECT_EQ(Pm().GetOptionGroup("diskoption"), nullptr);
  Settle();
  EXPECT_EQ(Pm().GetOptionGroup("diskoption"), nullptr);
  // A selection in the list now finds no block.
  EXPECT_TRUE(DiskList()->SelectItem(2));
}

TEST_F(DiskBarTest, BlocksOfAnEmptiedBarDestroyedAfterARefillLeaveTheNewGroupWhole) {
  // As the main window refills: the whole group is dropped, the bar emptied
  // (its blocks destroyed later) and new blocks join before that happens.
  auto* info = Find<CListUI>("diskinfo");
  Pm().RemoveOptionGroup("diskoption");
  EXPECT_EQ(Pm().GetOptionGroup("diskoption"), nullptr);
  info->RemoveAll();
  std::vector<CControlUI*> fresh;
  for (int d = 0; d < 2; ++d) {
    auto* row = new CListContainerElementUI;
    info->Add(row);
    auto* block = new CHorizontalLayoutOptionUI;
    row->Add(block);
    block->SetGroup("diskoption");
    fresh.push_back(block);
  }
  m_blocks.clear();
  m_diskBlocks.clear();
  Settle();
  ASSERT_NE(Pm().GetOptionGroup("diskoption"), nullptr);
  EXPECT_EQ(*Pm().GetOptionGroup("diskoption"), fresh);
}

TEST_F(DiskBarTest, OwnerListIsHandedToTheGroupOnce) {
  auto* extra = new CHorizontalLayoutOptionUI;
  m_diskBlocks[1]->Add(extra);
  extra->SetGroup("diskoption");
  EXPECT_EQ(extra->GetOwnerList(), nullptr);
  CListUI other;
  // A block that has an owner list keeps it, and passes nothing on.
  m_blocks[0]->SetOwnerList(&other);
  EXPECT_EQ(m_blocks[0]->GetOwnerList(), DiskList());
  EXPECT_EQ(extra->GetOwnerList(), nullptr);
  // One that has none takes it and hands it to those without.
  extra->SetOwnerList(&other);
  EXPECT_EQ(extra->GetOwnerList(), &other);
  EXPECT_EQ(m_blocks[3]->GetOwnerList(), DiskList());
}

TEST_F(DiskBarTest, UngroupedBlockTogglesAndSelectsNoRow) {
  auto* lone = new CHorizontalLayoutOptionUI;
  m_diskBlocks[1]->Add(lone);
  lone->SetOwnerList(DiskList());
  EXPECT_TRUE(lone->Activate());
  EXPECT_TRUE(lone->IsSelected());
  EXPECT_TRUE(lone->Activate());
  EXPECT_FALSE(lone->IsSelected());
  EXPECT_EQ(DiskList()->GetCurSel(), -1);
  EXPECT_TRUE(NotesOf("itemclick").empty());
}

TEST_F(DiskBarTest, LayoutAttributes) {
  auto* block =
      static_cast<CHorizontalLayoutOptionUI*>(CreateProgramControl("HorizontalLayoutOption"));
  m_diskBlocks[1]->Add(block);
  block->SetAttribute("group", "diskoption");
  block->SetAttribute("selectedimage", "file='tree_select.bmp'");
  block->SetAttribute("selected", "yes");
  EXPECT_FALSE(block->IsSelected());
  block->SetAttribute("selected", "true");
  EXPECT_TRUE(block->IsSelected());
  EXPECT_EQ(block->GetGroup(), "diskoption");
  EXPECT_EQ(block->GetSelectedImage(), "file='tree_select.bmp'");
  for (auto* b : m_blocks) EXPECT_FALSE(b->IsSelected());
  block->SetAttribute("width", "33");
  EXPECT_EQ(block->GetFixedWidth(), 33);
}

// A long bar of blocks whose content is deferred: the blocks are in the
// group from the start, but only those placed inside the window have their
// text and usage bar; scrolling a disk into view builds its blocks.
TEST_F(ControlsTest, DeferredBlocksAreBuiltWhenPlacedInView) {
  Open("<VerticalLayout bkcolor='#FFFFFFFF'><List name='diskinfo' height='130'/></VerticalLayout>",
       600, 200);
  auto* info = Find<CListUI>("diskinfo");
  info->RemoveAll();
  ResetBlockCounter();
  constexpr int kDisks = 8;
  std::vector<CHorizontalLayoutOptionUI*> parts;
  for (int d = 0; d < kDisks; ++d) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(60);
    row->SetEnabled(false);
    info->Add(row);
    auto* diskBlock = new CHorizontalLayoutOptionUI;
    row->Add(diskBlock);
    diskBlock->SetGroup("diskoption");
    // Names built by appending: GCC 12's optimiser sees a false overlap in
    // "P" + std::to_string(n).
    BuildDiskHeader(diskBlock, std::string("Disk ").append(std::to_string(d + 1)));
    parts.push_back(AddDeferredPartitionBlock(
        diskBlock, std::string("P").append(std::to_string(d + 1)), 400, 100, d == 0));
  }
  for (CHorizontalLayoutOptionUI* part : parts) {
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetCount(), 0);
    EXPECT_TRUE(part->HasDeferredContent());
  }
  // Header and partition block of every disk are numbered and grouped at once.
  std::vector<CControlUI*>* group = Pm().GetOptionGroup("diskoption");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->size(), static_cast<size_t>(2 * kDisks));
  EXPECT_EQ(parts[kDisks - 1]->GetBlockIndex(), 2 * kDisks - 1);
  EXPECT_EQ(parts[0]->GetSelectedImage(), "file='tree_hot.bmp' corner='2,1,2,1'");

  Settle();
  // Rows 0 to 2 start inside the 200-pixel window; the rest below it.
  for (int d = 0; d < kDisks; ++d) EXPECT_EQ(parts[d]->HasDeferredContent(), d >= 3) << d;
  auto* inner = static_cast<CContainerUI*>(parts[0]->GetItemAt(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetItemAt(0)->GetText(), "P1");
  EXPECT_EQ(inner->GetItemAt(0)->GetToolTip(), "P1");
  auto* bar = static_cast<CProgressUI*>(inner->GetItemAt(1));
  EXPECT_EQ(bar->GetMaxValue(), 400);
  EXPECT_EQ(bar->GetValue(), 100);

  info->EnsureVisible(kDisks - 1);
  Settle();
  CHorizontalLayoutOptionUI* last = parts[kDisks - 1];
  EXPECT_FALSE(last->HasDeferredContent());
  ASSERT_EQ(last->GetCount(), 1);
  inner = static_cast<CContainerUI*>(last->GetItemAt(0));
  EXPECT_EQ(inner->GetItemAt(0)->GetText(), "P8");
  // Built in view, it is laid out there: its text lies inside the block.
  const RECT block = last->GetPos();
  const RECT label = inner->GetItemAt(0)->GetPos();
  EXPECT_GE(label.left, block.left);
  EXPECT_LE(label.bottom, block.bottom);
  EXPECT_GT(label.right, label.left);
}

}  // namespace
}  // namespace zt::testing
