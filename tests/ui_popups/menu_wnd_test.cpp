// The pop-up menu: its window and pages, placement inside the work area,
// and how it closes (a pick, Escape, focus loss) with the picked operation
// requested only after the menu has gone.
#include <gtest/gtest.h>

#include "popups_fixture.h"
#include "ui/menu/menu_wnd.h"
#include "ui/toolkit/core/tab_layout_ui.h"

namespace zt::testing {
namespace {

constexpr int kCreatePage = 6;
constexpr int kFormatPage = 7;

class MenuTest : public PopupTest {
 protected:
  // Opens a context menu at client point (x, y) of the host the way the
  // main window does: Init with a 150 x 40 rectangle, a page, the host's
  // resources, the main window, then the final move.
  CMenuWnd* OpenContextMenu(int page, int x = 100, int y = 120, bool withMainWindow = true) {
    POINT pt{x, y};
    ClientToScreen(m_hostWnd, &pt);
    auto* menu = new CMenuWnd;
    menu->Init(m_host->GetPaintManager().GetRoot(), RECT{pt.x, pt.y, pt.x + 150, pt.y + 40});
    EXPECT_NE(menu->GetHWND(), nullptr);
    menu->SelectMenuPage(page);
    menu->GetPaintManager().UseParentResource(&m_host->GetPaintManager());
    if (withMainWindow) menu->m_pMainWnd = m_host;
    MoveWindow(menu->GetHWND(), pt.x, pt.y, 150, 40, true);
    m_menuWnd = menu->GetHWND();
    m_host->watchedMenu = m_menuWnd;
    headless::PumpUntilIdle();
    return menu;
  }

  // Clicks the entry named `name` (or the first entry of the shown page).
  void ClickEntry(CMenuWnd* menu, const char* name) {
    CControlUI* entry = menu->GetPaintManager().FindControl(name);
    ASSERT_NE(entry, nullptr) << name;
    const POINT pt = Centre(entry);
    headless::Click(m_menuWnd, pt.x, pt.y);
  }

  HWND m_menuWnd = nullptr;
};

TEST_F(MenuTest, OpensAsAPopUpOwnedByTheOwnersWindow) {
  CMenuWnd* menu = OpenContextMenu(kFormatPage);
  EXPECT_STREQ(menu->GetWindowClassName(), "MenuWnd");
  EXPECT_EQ(menu->GetSkinFile(), "menu.xml");
  EXPECT_EQ(menu->GetClassStyle(), CS_DBLCLKS);
  EXPECT_EQ(GetWindowStyle(m_menuWnd) & (WS_POPUP | WS_CAPTION), WS_POPUP);
  EXPECT_EQ(GetWindowExStyle(m_menuWnd), WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetParent(m_menuWnd), m_hostWnd);
  EXPECT_EQ(menu->GetTopParent(), m_hostWnd);
  EXPECT_EQ(menu->GetOwner(), m_host->GetPaintManager().GetRoot());
  EXPECT_TRUE(IsWindowVisible(m_menuWnd));
  EXPECT_EQ(GetFocusWindow(), m_menuWnd);
  // The host keeps its active look while the menu has the focus.
  ASSERT_FALSE(m_host->activeLook.empty());
  EXPECT_EQ(m_host->activeLook.back(), 1);
  RECT rc{};
  GetWindowRect(m_menuWnd, &rc);
  EXPECT_EQ(rc.Width(), 150);
  EXPECT_EQ(rc.Height(), 40);
  DestroyWindow(m_menuWnd);
  headless::PumpUntilIdle();
}

TEST_F(MenuTest, NullOwnerCreatesNoWindow) {
  auto* menu = new CMenuWnd;
  menu->Init(nullptr, RECT{10, 10, 160, 50});
  EXPECT_EQ(menu->GetHWND(), nullptr);
  EXPECT_EQ(menu->GetOwner(), nullptr);
  // The opener's later calls find no window and do nothing.
  menu->SelectMenuPage(kFormatPage);
  EXPECT_EQ(menu->GetMenuPageWidth("id_general"), 0);
  delete menu;
}

struct PageCase {
  const char* name;
  int width, height;
};

TEST_F(MenuTest, PagesAndTheirSizes) {
  CMenuWnd* menu = OpenContextMenu(kCreatePage);
  const PageCase cases[] = {
      {"id_general", 160, 120}, {"id_view", 160, 120},      {"id_partitions", 160, 180},
      {"id_wizard", 180, 70},   {"id_advanced", 160, 70},   {"id_help", 190, 130},
      {"no_such_page", 0, 0},   {"CreatePartition", 0, 22},
  };
  for (const PageCase& c : cases) {
    EXPECT_EQ(menu->GetMenuPageWidth(c.name), c.width) << c.name;
    EXPECT_EQ(menu->GetMenuPageHeight(c.name), c.height) << c.name;
  }
  auto* tab = static_cast<CTabLayoutUI*>(menu->GetPaintManager().FindControl("IDR_MENU"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetCount(), 8);
  EXPECT_EQ(tab->GetCurSel(), kCreatePage);
  EXPECT_TRUE(menu->GetPaintManager().FindControl("CreatePartition")->IsVisible());
  menu->SelectMenuPage(kFormatPage);
  EXPECT_EQ(tab->GetCurSel(), kFormatPage);
  // A page that does not exist selects nothing.
  menu->SelectMenuPage(8);
  EXPECT_EQ(tab->GetCurSel(), kFormatPage);
  DestroyWindow(m_menuWnd);
  headless::PumpUntilIdle();
}

struct PlaceCase {
  const char* what;
  RECT asked;
  RECT placed;
};

TEST_F(MenuTest, InitPlacesTheMenuInsideTheWorkArea) {
  headless::SetWorkArea(RECT{0, 0, 1024, 768});
  const PlaceCase cases[] = {
      {"inside", {100, 100, 250, 140}, {100, 100, 250, 140}},
      {"past the bottom", {100, 750, 250, 790}, {100, 728, 250, 768}},
      {"past the right", {1000, 100, 1150, 140}, {874, 100, 1024, 140}},
      {"bottom right corner", {1000, 750, 1150, 790}, {874, 728, 1024, 768}},
      {"taller than the work area", {100, 700, 250, 1500}, {100, 0, 250, 800}},
      {"wider than the work area", {900, 100, 2000, 140}, {0, 100, 1100, 140}},
  };
  for (const PlaceCase& c : cases) {
    auto* menu = new CMenuWnd;
    menu->Init(m_host->GetPaintManager().GetRoot(), c.asked);
    RECT rc{};
    GetWindowRect(menu->GetHWND(), &rc);
    EXPECT_EQ(rc, c.placed) << c.what;
    DestroyWindow(menu->GetHWND());
    headless::PumpUntilIdle();
  }
}

struct PickCase {
  int page;
  const char* entry;
  int mode;  // -1: no request
};

TEST_F(MenuTest, PickingAnEntryClosesTheMenuThenRequestsItsOperation) {
  const PickCase cases[] = {
      {kFormatPage, "FormatPartition", 1},
      {kCreatePage, "CreatePartition", 0},
  };
  for (const PickCase& c : cases) {
    m_host->requests.clear();
    CMenuWnd* menu = OpenContextMenu(c.page);
    ClickEntry(menu, c.entry);
    headless::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(m_menuWnd)) << c.entry;
    ASSERT_EQ(m_host->requests.size(), 1u) << c.entry;
    EXPECT_EQ(m_host->requests[0].mode, c.mode);
    EXPECT_FALSE(m_host->requests[0].menuStillThere) << "the request ran inside the menu";
  }
}

// A menu opened from the keyboard is used from it: Return and Space pick
// the page's entry as a click would.
TEST_F(MenuTest, ReturnOrSpacePicksTheEntryOfTheContextMenu) {
  struct KeyCase {
    int page;
    unsigned int key;
    int mode;
  };
  const KeyCase cases[] = {
      {kFormatPage, VK_RETURN, 1},
      {kCreatePage, VK_RETURN, 0},
      {kFormatPage, VK_SPACE, 1},
  };
  for (const KeyCase& c : cases) {
    m_host->requests.clear();
    OpenContextMenu(c.page);
    headless::KeyDown(m_menuWnd, c.key);
    headless::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(m_menuWnd)) << c.page;
    ASSERT_EQ(m_host->requests.size(), 1u) << c.page;
    EXPECT_EQ(m_host->requests[0].mode, c.mode);
    EXPECT_FALSE(m_host->requests[0].menuStillThere) << "the request ran inside the menu";
  }
}

TEST_F(MenuTest, WithoutMainWindowAPickOnlyCloses) {
  CMenuWnd* menu = OpenContextMenu(kFormatPage, 100, 120, /*withMainWindow=*/false);
  ClickEntry(menu, "FormatPartition");
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_menuWnd));
  EXPECT_TRUE(m_host->requests.empty());
}

TEST_F(MenuTest, MenuBarEntryClosesAndRequestsNothing) {
  // The "About" entry of the help page, shown as a menu-bar drop-down.
  CMenuWnd* menu = OpenContextMenu(5);
  MoveWindow(m_menuWnd, 300, 200, menu->GetMenuPageWidth("id_help"),
             menu->GetMenuPageHeight("id_help"), true);
  headless::PumpUntilIdle();
  auto* help = static_cast<CContainerUI*>(menu->GetPaintManager().FindControl("id_help"));
  ASSERT_NE(help, nullptr);
  CControlUI* about = help->GetItemAt(help->GetCount() - 1);
  const POINT pt = Centre(about);
  headless::Click(m_menuWnd, pt.x, pt.y);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_menuWnd));
  EXPECT_TRUE(m_host->requests.empty());
}

TEST_F(MenuTest, MenuBarDropDownOpensFromAnEmptyRectangle) {
  // The menu-bar path opens the menu at a point and sizes it afterwards
  // from the page's fixed size.
  auto* menu = new CMenuWnd;
  menu->Init(m_host->GetPaintManager().GetRoot(), RECT{300, 200, 300, 200});
  ASSERT_NE(menu->GetHWND(), nullptr);
  m_menuWnd = menu->GetHWND();
  headless::PumpUntilIdle();
  menu->SelectMenuPage(2);
  MoveWindow(m_menuWnd, 300, 200, menu->GetMenuPageWidth("id_partitions"),
             menu->GetMenuPageHeight("id_partitions"), true);
  headless::PumpUntilIdle();
  RECT rc{};
  GetWindowRect(m_menuWnd, &rc);
  EXPECT_EQ(rc, (RECT{300, 200, 460, 380}));
  // Its eight entries fill the page.
  auto* page = static_cast<CContainerUI*>(menu->GetPaintManager().FindControl("id_partitions"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemAt(7)->GetPos().bottom, 180 - 2);
  headless::KeyDown(m_menuWnd, VK_ESCAPE);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_menuWnd));
}

TEST_F(MenuTest, EscapeClosesWithoutRequest) {
  OpenContextMenu(kFormatPage);
  headless::KeyDown(m_menuWnd, VK_ESCAPE);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_menuWnd));
  EXPECT_TRUE(m_host->requests.empty());
  // The focus went back to the host, which works as before.
  EXPECT_TRUE(IsWindow(m_hostWnd));
}

TEST_F(MenuTest, OtherKeysAndTheWheelAreTakenAndKeepItOpen) {
  OpenContextMenu(kFormatPage);
  headless::KeyDown(m_menuWnd, VK_DOWN);
  headless::KeyDown(m_menuWnd, 'F');
  headless::Wheel(m_menuWnd, 50, 20, -3);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(m_menuWnd));
  EXPECT_TRUE(m_host->requests.empty());
  DestroyWindow(m_menuWnd);
  headless::PumpUntilIdle();
}

TEST_F(MenuTest, ClickingOutsideClosesWithoutRequest) {
  OpenContextMenu(kFormatPage);
  headless::Click(m_hostWnd, 400, 300);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_menuWnd));
  EXPECT_TRUE(m_host->requests.empty());
}

TEST_F(MenuTest, FocusMovingToItselfKeepsItOpen) {
  OpenContextMenu(kFormatPage);
  SendMessageTo(m_menuWnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_menuWnd), 0);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(m_menuWnd));
  DestroyWindow(m_menuWnd);
  headless::PumpUntilIdle();
}

TEST_F(MenuTest, FocusLostDuringANotificationHidesThenCloses) {
  CMenuWnd* menu = OpenContextMenu(kFormatPage);
  bool existedHidden = false;
  m_host->onRequest = [&](int) {
    // Something the notification does takes the focus away.
    SetFocusWindow(m_hostWnd);
    existedHidden = IsWindow(m_menuWnd) && !IsWindowVisible(m_menuWnd);
  };
  ClickEntry(menu, "FormatPartition");
  headless::PumpUntilIdle();
  EXPECT_TRUE(existedHidden);
  EXPECT_FALSE(IsWindow(m_menuWnd));
  ASSERT_EQ(m_host->requests.size(), 1u);
  EXPECT_EQ(m_host->requests[0].mode, 1);
}

}  // namespace
}  // namespace zt::testing
