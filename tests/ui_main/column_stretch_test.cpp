// The disk list's columns follow the window: at the window's own size every
// column has at least its width from the layout, and a wider window gives
// the room to the "Partition" column, so a long label is cut no more than
// it must be and the columns always fill the list.
#include "main_window_fixture.h"
#include "ui/toolkit/controls/list_interfaces.h"

namespace zt::testing {
namespace {

class ColumnStretchTest : public MainWindowTest {};

TEST_F(ColumnStretchTest, ThePartitionColumnTakesTheWindowsExtraWidth) {
  headless::SetWorkArea(RECT{0, 0, 1600, 1000});
  OpenWindow();
  const TListInfoUI* info = Disks()->GetListInfo();
  ASSERT_EQ(info->nColumns, 7);
  const int narrow = info->rcColumn[0].right - info->rcColumn[0].left;
  const int fileSystem = info->rcColumn[1].right - info->rcColumn[1].left;
  EXPECT_GE(narrow, 200);
  Click(Pm().FindControl("maxbtn"));
  headless::PumpUntilIdle();
  info = Disks()->GetListInfo();
  const int wide = info->rcColumn[0].right - info->rcColumn[0].left;
  EXPECT_GT(wide, narrow + 500) << "the first column did not stretch";
  EXPECT_EQ(info->rcColumn[1].right - info->rcColumn[1].left, fileSystem);
  // The last column ends at the list's right edge (less its scrollbar).
  const RECT list = Disks()->GetPos();
  EXPECT_GE(info->rcColumn[6].right, list.right - 20);
  EXPECT_LE(info->rcColumn[6].right, list.right);
}

}  // namespace
}  // namespace zt::testing
