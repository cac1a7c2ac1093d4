// Reference pictures of the message box (300 x 120 and 300 x 150) and of
// the context menu (150 x 40), painted headless and kept in the artefact
// folder, with pixel checks of what each picture must show.
#include <gtest/gtest.h>

#include <filesystem>

#include "popups_fixture.h"
#include "ui/menu/menu_wnd.h"
#include "ui/message_box/message_box.h"

namespace zt::testing {
namespace {

constexpr DWORD kCaptionBar = 0xFF2F6FC4;  // the layouts' title bar
constexpr DWORD kBody = 0xFFF7F9FC;        // the layouts' background
constexpr DWORD kMenuBorder = 0xFF9AA6B5;  // menu_bk.png's frame
constexpr DWORD kMenuFill = 0xFFFBFCFD;    // menu_bk.png's inside
constexpr DWORD kMenuHot = 0xFFE3EEFB;     // menu_hot_bk.png's inside

// Counts the pixels of a rectangle that `match` accepts.
template <typename Match>
int CountPixels(HWND hwnd, const RECT& rc, Match match) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      if (match(headless::PixelAt(hwnd, x, y))) ++n;
    }
  }
  return n;
}

bool IsDark(DWORD c) { return Red(c) < 100 && Green(c) < 100 && Blue(c) < 100; }
bool IsLight(DWORD c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 200; }

class PopupPictureTest : public PopupTest {
 protected:
  std::string Keep(HWND hwnd, const char* name) {
    std::string path = ArtifactFolder() + "/" + name;
    EXPECT_TRUE(headless::SaveWindowPng(hwnd, path)) << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return path;
  }

  CModalDriver m_driver;
};

struct BoxPicture {
  const char* file;
  int kind;
  const char* caption;
  const char* text;
  int height;
};

TEST_F(PopupPictureTest, MessageBoxes) {
  const BoxPicture pictures[] = {
      {"popups_message_box_300x120.png", CMessageBox::kError, nullptr,
       "Zelvaran Tessaly is running!", 120},
      {"popups_message_box_300x150.png", CMessageBox::kError, "Format Partition",
       "There are four primary partitions, can not create more partitions", 150},
      {"popups_confirm_box_300x150.png", CMessageBox::kConfirm, nullptr,
       "Format the partition? Everything on it will be lost.", 150},
  };
  for (const BoxPicture& p : pictures) {
    SCOPED_TRACE(p.file);
    auto* box = new CMessageBox;
    m_driver.Then([&] {
      HWND hwnd = box->GetHWND();
      Keep(hwnd, p.file);
      // Title bar right of the title and left of the close button; the
      // body under the text.
      EXPECT_TRUE(Near(headless::PixelAt(hwnd, 240, 30), kCaptionBar));
      EXPECT_TRUE(Near(headless::PixelAt(hwnd, 150, p.height - 33), kBody));
      // White caption text inside the title's rectangle, none left of it.
      EXPECT_GT(CountPixels(hwnd, RECT{10, 10, 200, 30}, IsLight), 20);
      EXPECT_EQ(CountPixels(hwnd, RECT{1, 5, 9, 30}, IsLight), 0);
      // The close cross: white strokes at the top right.
      EXPECT_GT(CountPixels(hwnd, RECT{264, 8, 292, 28}, IsLight), 10);
      // Black message text between the side margins, none in them.
      const RECT text{10, 46, 290, p.height - 35};
      EXPECT_GT(CountPixels(hwnd, text, IsDark), 20);
      EXPECT_EQ(CountPixels(hwnd, RECT{1, 46, 10, p.height - 35}, IsDark), 0);
      EXPECT_EQ(CountPixels(hwnd, RECT{290, 46, 299, p.height - 35}, IsDark), 0);
      // The OK button's frame and label in the middle of the bottom row.
      const RECT ok{120, p.height - 30, 180, p.height - 5};
      EXPECT_TRUE(Near(headless::PixelAt(hwnd, 120, p.height - 17), kMenuBorder, 24));
      EXPECT_TRUE(Near(headless::PixelAt(hwnd, 179, p.height - 17), kMenuBorder, 24));
      EXPECT_GT(CountPixels(hwnd, ok, IsDark), 5);
      const bool confirm = p.kind == CMessageBox::kConfirm;
      // Cancel beside it, only in the confirm box.
      const RECT cancel{190, p.height - 30, 250, p.height - 5};
      if (confirm) {
        EXPECT_GT(CountPixels(hwnd, cancel, IsDark), 5);
      } else {
        EXPECT_EQ(CountPixels(hwnd, cancel, IsDark), 0);
      }
      headless::KeyDown(hwnd, VK_ESCAPE);
    });
    box->Show(m_hostWnd, p.kind, p.caption, p.text, 300, p.height);
  }
}

TEST_F(PopupPictureTest, ContextMenu) {
  POINT pt{100, 120};
  ClientToScreen(m_hostWnd, &pt);
  auto* menu = new CMenuWnd;
  menu->Init(m_host->GetPaintManager().GetRoot(), RECT{pt.x, pt.y, pt.x + 150, pt.y + 40});
  menu->SelectMenuPage(7);
  menu->GetPaintManager().UseParentResource(&m_host->GetPaintManager());
  MoveWindow(menu->GetHWND(), pt.x, pt.y, 150, 40, true);
  headless::PumpUntilIdle();
  HWND hwnd = menu->GetHWND();
  Keep(hwnd, "popups_context_menu_150x40.png");
  // The frame all round, the fill inside, no transparent pixel.
  for (POINT p : {POINT{0, 20}, POINT{149, 20}, POINT{75, 0}, POINT{75, 39}}) {
    EXPECT_TRUE(Near(headless::PixelAt(hwnd, p.x, p.y), kMenuBorder)) << p.x << "," << p.y;
  }
  EXPECT_TRUE(Near(headless::PixelAt(hwnd, 4, 4), kMenuFill));
  EXPECT_EQ(CountPixels(hwnd, RECT{0, 0, 150, 40}, [](DWORD c) { return (c >> 24) != 0xFF; }), 0);
  // The entry's text starts after the 8-pixel inset and the 30-pixel indent.
  EXPECT_GT(CountPixels(hwnd, RECT{38, 8, 142, 30}, IsDark), 20);
  EXPECT_EQ(CountPixels(hwnd, RECT{1, 1, 38, 39}, IsDark), 0);
  // Under the pointer the entry shows the hot background.
  headless::MouseMove(hwnd, 75, 19);
  Keep(hwnd, "popups_context_menu_150x40_hot.png");
  EXPECT_TRUE(Near(headless::PixelAt(hwnd, 20, 19), kMenuHot));
  EXPECT_TRUE(Near(headless::PixelAt(hwnd, 4, 4), kMenuFill));
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

}  // namespace
}  // namespace zt::testing
