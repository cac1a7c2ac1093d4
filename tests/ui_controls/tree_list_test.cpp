// The tree lists: insertion in depth-first order, expand and collapse of a
// branch, the label rows' markup and expander icon, the refused container
// operations, the disk list's column split and its selection of disk bar
// blocks.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/controls/disk_list_ui.h"
#include "ui/controls/horizontal_layout_option_ui.h"
#include "ui/controls/list_text_node_ui.h"
#include "ui/controls/operation_list_ui.h"
#include "ui/toolkit/controls/list_label_element_ui.h"
#include "ui/toolkit/controls/list_text_element_ui.h"

namespace zt::testing {
namespace {

using Node = CListExUI::Node;

class TreeListTest : public ControlsTest {
 protected:
  void OpenLists() {
    Open(
        "<HorizontalLayout>"
        "<OperationList name='ops' width='200' bkcolor='#FFFFFFFF'/>"
        "<DiskList name='disks' bkcolor='#FFFFFFFF'>"
        "<ListHeader height='20'>"
        "<ListHeaderItem text='Partition' width='60'/><ListHeaderItem text='File System' "
        "width='60'/>"
        "<ListHeaderItem text='Capacity' width='60'/></ListHeader>"
        "</DiskList></HorizontalLayout>");
  }
  COperationListUI* Ops() { return Find<COperationListUI>("ops"); }
  CDiskListUI* Disks() { return Find<CDiskListUI>("disks"); }

  // The node texts of a list's rows in list order, with "-" before hidden
  // rows.
  static std::vector<std::string> Rows(CListExUI* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i) {
      CControlUI* row = list->GetItemAt(i);
      const Node* node = row->GetClass() == "ListLabelElementUI"
                             ? reinterpret_cast<const Node*>(row->GetTag())
                             : static_cast<ClistTextNodeUI*>(row)->GetNode();
      out.push_back((row->IsVisible() ? "" : "-") + node->text);
    }
    return out;
  }
};

TEST_F(TreeListTest, ClassesAndInitialTree) {
  OpenLists();
  EXPECT_EQ(Ops()->GetClass(), "OperationListUI");
  EXPECT_EQ(Disks()->GetClass(), "DiskListUI");
  EXPECT_TRUE(Ops()->IsItemShowHtml());
  EXPECT_TRUE(Disks()->IsItemShowHtml());
  for (CListExUI* list : {static_cast<CListExUI*>(Ops()), static_cast<CListExUI*>(Disks())}) {
    const Node* root = list->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->level, -1);
    EXPECT_TRUE(root->expanded);
    EXPECT_EQ(root->element, nullptr);
    EXPECT_EQ(root->childCount(), 0);
  }
}

TEST_F(TreeListTest, ChildrenGoAfterTheLastDescendantOfTheirParent) {
  OpenLists();
  CListExUI* list = Ops();
  Node* a = list->AppendNode("A", nullptr);
  Node* b = list->AppendNode("B", nullptr);
  Node* a1 = list->AppendNode("A1", a);
  list->AppendNode("A1x", a1);
  list->AppendNode("A1y", a1);
  // The second child of A comes after the first child's last descendant.
  list->AppendNode("A2", a);
  list->AppendNode("B1", b);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "A1", "-A1x", "-A1y", "A2", "B", "B1"}));
  EXPECT_EQ(a->level, 0);
  EXPECT_EQ(a1->level, 1);
  EXPECT_EQ(a1->child(1)->level, 2);
  EXPECT_TRUE(a->expanded);
  EXPECT_FALSE(a1->expanded);
  EXPECT_EQ(a->lastDescendant()->text, "A2");
  EXPECT_EQ(a1->parent, a);
  for (int i = 0; i < list->GetCount(); ++i) {
    EXPECT_EQ(static_cast<IListItemUI*>(list->GetItemAt(i)->GetInterface("ListItem"))->GetIndex(),
              i);
  }
}

TEST_F(TreeListTest, LabelRowsCarryIndentAndTheExpanderOfTopLevelRows) {
  OpenLists();
  Node* top = Ops()->AppendNode("Operations", nullptr);
  Node* op = Ops()->AppendNode("Format", top);
  Node* sub = Ops()->AppendNode("Quick", op);
  EXPECT_EQ(top->element->GetText(), "<x 6><a><i tree_expand.png 2 1></a>Operations");
  EXPECT_EQ(op->element->GetText(), "<x 6><x 24>Format");
  EXPECT_EQ(sub->element->GetText(), "<x 6><x 24><x 24>Quick");
  EXPECT_EQ(top->element->GetFixedHeight(), 30);
  EXPECT_EQ(reinterpret_cast<Node*>(op->element->GetTag()), op);
  EXPECT_EQ(top->element->GetClass(), "ListLabelElementUI");
}

TEST_F(TreeListTest, CollapseHidesTheBranchAndExpandRestoresOnlyExpandedChains) {
  OpenLists();
  CListExUI* list = Ops();
  Node* a = list->AppendNode("A", nullptr);
  Node* a1 = list->AppendNode("A1", a);
  list->AppendNode("A1x", a1);
  Node* a2 = list->AppendNode("A2", a);
  Node* a2x = list->AppendNode("A2x", a2);
  Node* b = list->AppendNode("B", nullptr);
  list->AppendNode("B1", b);
  list->SetNodeExpanded(a2, true);
  EXPECT_EQ(a2x->element->IsVisible(), true);

  list->SetNodeExpanded(a, false);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "-A1", "-A1x", "-A2", "-A2x", "B", "B1"}));
  EXPECT_EQ(a->element->GetText(), "<x 6><a><i tree_expand.png 2 0></a>A");

  list->SetNodeExpanded(a, true);
  // A1 stayed collapsed, so A1x stays hidden; A2 is expanded, so A2x shows.
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "A1", "-A1x", "A2", "A2x", "B", "B1"}));
  EXPECT_EQ(a->element->GetText(), "<x 6><a><i tree_expand.png 2 1></a>A");

  // Expanding a node whose row is hidden only sets its flag.
  list->SetNodeExpanded(a, false);
  list->SetNodeExpanded(a1, true);
  EXPECT_TRUE(a1->expanded);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "-A1", "-A1x", "-A2", "-A2x", "B", "B1"}));
  list->SetNodeExpanded(a, true);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "A1", "A1x", "A2", "A2x", "B", "B1"}));

  // Null, the root and an unchanged flag change nothing.
  list->SetNodeExpanded(nullptr, false);
  list->SetNodeExpanded(list->GetRootNode(), false);
  list->SetNodeExpanded(b, true);
  EXPECT_TRUE(list->GetRootNode()->expanded);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "A1", "A1x", "A2", "A2x", "B", "B1"}));
}

TEST_F(TreeListTest, RowsUnderACollapsedParentArriveHidden) {
  OpenLists();
  CListExUI* list = Ops();
  Node* a = list->AppendNode("A", nullptr);
  list->SetNodeExpanded(a, false);
  Node* a1 = list->AppendNode("A1", a);
  list->SetNodeExpanded(a1, true);
  list->AppendNode("A1x", a1);  // parent expanded, but its row is hidden
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"A", "-A1", "-A1x"}));
}

// A row that cannot be inserted (here: under a parent of another list, whose
// place lies beyond this list's end) leaves no row and no node behind.
TEST_F(TreeListTest, AFailedInsertionChangesNothing) {
  OpenLists();
  for (int i = 0; i < 4; ++i) Disks()->AppendNode("row|", nullptr);
  Node* foreign = Disks()->GetRootNode()->child(3);
  EXPECT_EQ(Ops()->AppendNode("x", foreign), nullptr);
  EXPECT_EQ(Ops()->GetCount(), 0);
  EXPECT_EQ(foreign->childCount(), 0);
  EXPECT_EQ(Ops()->GetRootNode()->childCount(), 0);
  EXPECT_NE(Ops()->AppendNode("y", nullptr), nullptr);
}

// Rows added while the list is hidden are shown by the tree's state once
// the list is shown.
TEST_F(TreeListTest, AListFilledWhileHiddenShowsItsRows) {
  OpenLists();
  Ops()->SetVisible(false);
  Node* a = Ops()->AppendNode("A", nullptr);
  Node* a1 = Ops()->AppendNode("A1", a);
  Ops()->AppendNode("A1x", a1);
  Ops()->SetNodeExpanded(a, false);
  Ops()->SetNodeExpanded(a, true);
  Ops()->SetVisible(true);
  EXPECT_EQ(Rows(Ops()), (std::vector<std::string>{"A", "A1", "-A1x"}));
}

TEST_F(TreeListTest, LabelRowsCannotBeAddedOrRemovedDirectly) {
  OpenLists();
  for (CListExUI* list : {static_cast<CListExUI*>(Ops()), static_cast<CListExUI*>(Disks())}) {
    Node* a = list->AppendNode("A|", nullptr);
    const int count = list->GetCount();
    auto* label = new CListLabelElementUI;
    EXPECT_FALSE(list->Add(label));
    EXPECT_FALSE(list->AddAt(label, 0));
    EXPECT_FALSE(list->Add(nullptr));
    EXPECT_FALSE(list->Remove(nullptr));
    EXPECT_EQ(list->GetCount(), count);
    delete label;
    if (list == Ops()) {
      EXPECT_FALSE(list->Remove(a->element));
      EXPECT_FALSE(list->RemoveAt(0));
    }
    EXPECT_FALSE(list->RemoveAt(99));
    EXPECT_EQ(list->GetCount(), count);

    // Other rows pass through.
    auto* text = new CListTextElementUI;
    EXPECT_TRUE(list->Add(text));
    EXPECT_EQ(list->GetCount(), count + 1);
    EXPECT_TRUE(list->Remove(text));
    EXPECT_EQ(list->GetCount(), count);

    Node* oldRoot = list->GetRootNode();
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    ASSERT_NE(list->GetRootNode(), nullptr);
    EXPECT_EQ(list->GetRootNode()->childCount(), 0);
    EXPECT_EQ(list->GetRootNode()->level, -1);
    EXPECT_TRUE(list->GetRootNode()->expanded);
    (void)oldRoot;
    // The fresh tree works.
    list->AppendNode("B|", nullptr);
    EXPECT_EQ(list->GetCount(), 1);
  }
}

TEST_F(TreeListTest, DiskListRowsOfTheTreeLeaveOnlyWithRemoveAll) {
  OpenLists();
  Node* disk = Disks()->AppendNode("Disk 1|", nullptr);
  Disks()->AppendNode("C:|NTFS|", disk);
  EXPECT_FALSE(Disks()->Remove(disk->element));
  EXPECT_FALSE(Disks()->RemoveAt(1));
  EXPECT_EQ(Disks()->GetCount(), 2);
}

TEST_F(TreeListTest, ExpanderSpanByLevel) {
  OpenLists();
  Node* n0 = Ops()->AppendNode("0", nullptr);
  Node* n1 = Ops()->AppendNode("1", n0);
  Node* n2 = Ops()->AppendNode("2", n1);
  Node* n3 = Ops()->AppendNode("3", n2);
  const struct {
    const Node* node;
    std::pair<int, int> span;
  } cases[] = {{n0, {2, 26}},
               {n1, {26, 50}},
               {n2, {50, 74}},
               {n3, {0, 0}},
               {Ops()->GetRootNode(), {0, 0}},
               {nullptr, {0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(Ops()->GetExpanderSpan(c.node), c.span);
}

TEST_F(TreeListTest, DiskListSplitsColumnsAtBars) {
  OpenLists();
  const struct {
    const char* text;
    std::vector<std::string> columns;
  } cases[] = {
      {"a|b|c|", {"a", "b", "c"}},
      {"a|b|c", {"a", "b"}},
      {"|a|", {}},
      {"a||b|", {"a"}},
      {"{b}Disk 1 (MBR){/b}|", {"{b}Disk 1 (MBR){/b}"}},
      {"C: WIN|NTFS|40.00 GB|12.50 GB|27.50 GB|System|Primary|",
       {"C: WIN", "NTFS", "40.00 GB", "12.50 GB", "27.50 GB", "System", "Primary"}},
  };
  for (const auto& c : cases) {
    Node* node = Disks()->AppendNode(c.text, nullptr);
    auto* row = static_cast<ClistTextNodeUI*>(node->element);
    EXPECT_EQ(row->GetColumnCount(), static_cast<int>(c.columns.size())) << c.text;
    for (size_t i = 0; i < c.columns.size(); ++i)
      EXPECT_EQ(row->GetText(static_cast<int>(i)), c.columns[i]) << c.text;
    EXPECT_EQ(node->text, c.text);
  }
  // A column set on the row itself changes that column only; the node's
  // text stays as it was given.
  Node* node = Disks()->AppendNode("a|b|c|", nullptr);
  auto* row = static_cast<ClistTextNodeUI*>(node->element);
  row->SetText(1, "B");
  EXPECT_EQ(row->GetColumnCount(), 3);
  EXPECT_EQ(row->GetText(0), "a");
  EXPECT_EQ(row->GetText(1), "B");
  EXPECT_EQ(row->GetText(2), "c");
  EXPECT_EQ(node->text, "a|b|c|");
}

// Text rows take the height of one line of the list's font (measured once
// for all rows) unless the list's font changes.
TEST_F(TreeListTest, DiskListRowsFollowTheListFont) {
  Open(
      "<Font name='DejaVu Sans' size='28'/>"
      "<VerticalLayout><DiskList name='disks' height='250'/></VerticalLayout>");
  Node* disk = Disks()->AppendNode("Disk 1|", nullptr);
  Node* part = Disks()->AppendNode("C:|", disk);
  Settle();
  const int small = disk->element->GetHeight();
  EXPECT_GT(small, 0);
  EXPECT_EQ(part->element->GetHeight(), small);
  Disks()->SetItemFont(1);
  Settle();
  EXPECT_GT(disk->element->GetHeight(), small + 10);
  EXPECT_EQ(part->element->GetHeight(), disk->element->GetHeight());
  Disks()->SetItemFont(-1);
  Settle();
  EXPECT_EQ(disk->element->GetHeight(), small);
}

TEST_F(TreeListTest, DiskListRowsKeepTheirNodeAndLeaveTagAndDataFree) {
  OpenLists();
  Node* disk = Disks()->AppendNode("Disk 1|", nullptr);
  Node* part = Disks()->AppendNode("C:|", disk);
  auto* row = static_cast<ClistTextNodeUI*>(part->element);
  EXPECT_EQ(row->GetClass(), "ListTextElementUI");
  EXPECT_EQ(row->GetNode(), part);
  EXPECT_EQ(row->GetTag(), 0u);
  EXPECT_TRUE(row->GetUserData().empty());
  EXPECT_EQ(row->GetOwner(), static_cast<IListOwnerUI*>(Disks()));
  EXPECT_EQ(row->GetText(), "C:");  // no markup of its own
  // Collapsing the disk hides its partitions; the row text is untouched.
  Disks()->SetNodeExpanded(disk, false);
  EXPECT_FALSE(part->element->IsVisible());
  EXPECT_EQ(static_cast<ClistTextNodeUI*>(disk->element)->GetText(), "Disk 1");
  Disks()->SetNodeExpanded(disk, true);
  EXPECT_TRUE(part->element->IsVisible());
}

// The skin's expander colour; the text's grey edges are further from it.
constexpr DWORD kIconColour = 0xFF5B6B80;

// The expander icon of a top-level operations row: its dark pixels lie
// inside the expander span and take the "down" shape while expanded (the
// top row of the icon is its widest) and the "right" shape when collapsed.
TEST_F(TreeListTest, ExpanderIconShowsTheBranchState) {
  OpenLists();
  Node* top = Ops()->AppendNode("Operations", nullptr);
  Ops()->AppendNode("Format", top);
  Settle();
  const RECT row = top->element->GetPos();
  auto iconBox = [&](RECT* box) {
    *box = RECT{10000, 10000, -1, -1};
    for (int y = row.top; y < row.bottom; ++y) {
      for (int x = row.left; x < row.left + 40; ++x) {
        if (Near(Pixel(x, y), kIconColour, 24)) {
          box->left = std::min<int>(box->left, x);
          box->top = std::min<int>(box->top, y);
          box->right = std::max<int>(box->right, x + 1);
          box->bottom = std::max<int>(box->bottom, y + 1);
        }
      }
    }
  };
  auto widthOfLine = [&](int y) {
    int n = 0;
    for (int x = row.left; x < row.left + 40; ++x) n += Near(Pixel(x, y), kIconColour, 24) ? 1 : 0;
    return n;
  };
  const std::pair<int, int> span = Ops()->GetExpanderSpan(top);
  RECT box;
  iconBox(&box);
  KeepPicture("tree_list_expanded");
  ASSERT_GT(box.right, box.left) << "no expander icon drawn";
  EXPECT_GE(box.left - row.left, span.first);
  EXPECT_LE(box.right - row.left, span.second);
  EXPECT_GT(widthOfLine(box.top), widthOfLine(box.bottom - 1));  // pointing down

  Ops()->SetNodeExpanded(top, false);
  Settle();
  iconBox(&box);
  ASSERT_GT(box.right, box.left);
  EXPECT_GE(box.left - row.left, span.first);
  EXPECT_LE(box.right - row.left, span.second);
  const int midY = (box.top + box.bottom) / 2;
  EXPECT_GT(widthOfLine(midY), widthOfLine(box.top));  // pointing right: widest in the middle
  EXPECT_GT(widthOfLine(midY), widthOfLine(box.bottom - 1));
}

// Selecting a disk list row selects the disk bar block at the same position
// of "diskoption"; an unchanged selection selects nothing.
TEST_F(TreeListTest, DiskListSelectionSelectsTheBlockAtTheSamePosition) {
  Open(
      "<VerticalLayout>"
      "<DiskList name='disks' height='150'/>"
      "<HorizontalLayout name='bar' height='60'/></VerticalLayout>");
  CDiskListUI* list = Disks();
  auto* bar = Find<CContainerUI>("bar");
  std::vector<CHorizontalLayoutOptionUI*> blocks;
  for (int i = 0; i < 5; ++i) {
    list->AppendNode("row " + std::to_string(i) + "|", nullptr);
    auto* block = new CHorizontalLayoutOptionUI;
    bar->Add(block);
    block->SetGroup(CDiskListUI::kDiskOptionGroup);
    block->SetBlockIndex(i);
    blocks.push_back(block);
  }
  blocks[0]->SetOwnerList(list);
  Settle();

  EXPECT_TRUE(list->SelectItem(3));
  EXPECT_EQ(list->GetCurSel(), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(blocks[i]->IsSelected(), i == 3) << i;

  // The same row again: true, and no block is touched.
  blocks[3]->SetSelected(false);
  EXPECT_TRUE(list->SelectItem(3));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(blocks[i]->IsSelected()) << i;

  // A row beyond the group selects no block.
  list->AppendNode("row 5|", nullptr);
  EXPECT_TRUE(list->SelectItem(5));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(blocks[i]->IsSelected()) << i;
  EXPECT_FALSE(list->SelectItem(-1));
}

}  // namespace
}  // namespace zt::testing
