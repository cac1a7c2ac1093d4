// The window base: layout from the embedded skin package (read once per
// process), the hit-test table, the maximised size, the rounded shape and
// the keyboard and system-command handling.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sample_window_fixture.h"
#include "ui/toolkit/controls/list_ui.h"

namespace zt::testing {
namespace {

// Drives a live headless window with frame messages, keys and clicks, and checks where the skin,
// the hit areas, the sizes and the results of closing come from. The fixture creates one window
// per test at (40,30), 640 x 480, and drains its messages; a test then sends input, usually pumps
// until idle, and reads the state back. The skin buffer, the resource module and the load count
// belong to the whole process, so what one test registers is still there for the next. Tests that
// need an unread skin therefore run their body in a child process.
class WindowBaseTest : public SampleWindowTest {
 protected:
  // Takes window coordinates, but WM_NCHITTEST carries screen coordinates packed into its LPARAM,
  // so the point is converted first. With the window at (40,30), the point (320,35) is sent as
  // (360,65).
  LRESULT HitTest(int x, int y) {
    POINT pt{x, y};
    ClientToScreen(m_hwnd, &pt);
    return m_window->SendMessageA(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }
};

TEST_F(WindowBaseTest, BuildsTheLayoutFromTheEmbeddedSkinPackage) {
  EXPECT_TRUE(m_window->IsInitialised());
  ASSERT_NE(Pm().GetRoot(), nullptr);
  EXPECT_EQ(Pm().GetRoot()->GetName(), "root");
  EXPECT_NE(g_pSkinZipBuffer, nullptr);
  EXPECT_FALSE(CPaintManagerUI::GetResourceZip().empty());
  // The count covers everything the process has loaded so far. ResourceTableTest loads an entry of
  // its own, so in a shared process this exact value needs the window tests to run before it.
  EXPECT_EQ(ResourceLoadCount(), 1u);
  // The layout's window attributes reached the paint manager.
  EXPECT_EQ(Pm().GetCaptionRect(), (RECT{0, 0, 0, 36}));
  // These four 4s are the border widths that decide the edge cases in the hit-test table below.
  EXPECT_EQ(Pm().GetSizeBox(), (RECT{4, 4, 4, 4}));
  EXPECT_EQ(Pm().GetRoundCorner(), (SIZE{4, 4}));
  // The system caption is gone from the style.
  EXPECT_EQ(GetWindowStyle(m_hwnd) & WS_CAPTION, 0u);
  // WS_CAPTION is made of two style bits, so the masked value is compared with 0 to require both
  // to be clear. The window object must report the same as the system does for the handle.
  EXPECT_EQ(m_window->GetStyle() & WS_CAPTION, 0u);
  EXPECT_EQ(m_window->GetClassStyle(), CS_DBLCLKS);
}

TEST_F(WindowBaseTest, SecondWindowReusesTheRegisteredPackage) {
  // Keeping the pointer lets the test tell reuse from a second read: a fresh copy of the package
  // would sit in another buffer and raise the load count to 2.
  unsigned char* first = g_pSkinZipBuffer;
  CSampleWnd second;
  HWND hwnd = second.Create(nullptr, "second", UI_WNDSTYLE_FRAME, 0, 100, 100, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  headless::PumpUntilIdle();
  EXPECT_TRUE(second.IsInitialised());
  EXPECT_NE(second.GetPaintManager().FindControl("samplelist"), nullptr);
  EXPECT_EQ(g_pSkinZipBuffer, first);
  EXPECT_EQ(ResourceLoadCount(), 1u);
  // The window is destroyed and the queue drained while the object still exists, because it lives
  // on the stack and its remaining messages need it.
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

struct HitCase {
  int x, y;
  LRESULT expected;
};

// The button and title points come from the layout, so moving those controls does not break the
// table, whereas the literal points depend on the 640 x 480 size, the 4 pixel size box and the 36
// pixel caption.
TEST_F(WindowBaseTest, HitTestTableOfTheRestoredWindow) {
  const POINT minButton = Centre(Find("minbtn"));
  const POINT closeButton = Centre(Find("closebtn"));
  const POINT title = Centre(Find("title"));
  // The edges are not symmetric. Left and top cover 0 to 3, so x = 4 is client, while right and
  // bottom begin one past size minus 4: 640 - 4 = 636 is still client and 637 is the border, and
  // likewise 476 and 477 at the bottom. Borders win over the caption, so (320,3) is HTTOP although
  // it lies above 36. Buttons inside the caption answer HTCLIENT, otherwise pressing them would
  // drag the window.
  const HitCase cases[] = {
      {0, 0, HTTOPLEFT},
      {3, 3, HTTOPLEFT},
      {639, 0, HTTOPRIGHT},
      {637, 3, HTTOPRIGHT},
      {320, 0, HTTOP},
      {320, 3, HTTOP},
      {0, 479, HTBOTTOMLEFT},
      {639, 479, HTBOTTOMRIGHT},
      {320, 479, HTBOTTOM},
      {320, 477, HTBOTTOM},
      {320, 476, HTCLIENT},
      {0, 200, HTLEFT},
      {3, 200, HTLEFT},
      {4, 200, HTCLIENT},
      {637, 200, HTRIGHT},
      {636, 200, HTCLIENT},
      {title.x, title.y, HTCAPTION},
      {minButton.x, minButton.y, HTCLIENT},
      {closeButton.x, closeButton.y, HTCLIENT},
      {320, 35, HTCAPTION},
      {320, 36, HTCLIENT},
      {320, 240, HTCLIENT},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(HitTest(c.x, c.y), c.expected) << "at " << c.x << "," << c.y;
  }
}

TEST_F(WindowBaseTest, MaximisedWindowHasNoBorders) {
  m_window->SendMessageA(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  headless::PumpUntilIdle();
  ASSERT_TRUE(IsZoomed(m_hwnd));
  // The corner that resized the restored window now drags it.
  EXPECT_EQ(HitTest(1, 1), HTCAPTION);
  // In the restored window x = 2 would be the left border; below the caption only client area
  // remains.
  EXPECT_EQ(HitTest(2, 300), HTCLIENT);
  // The sample swaps its maximise button for the restore button.
  EXPECT_FALSE(Find("maxbtn")->IsVisible());
  EXPECT_TRUE(Find("restorebtn")->IsVisible());
  // Restoring must bring the borders back, which shows that the zoomed state is looked up at each
  // hit test and not fixed once.
  m_window->SendMessageA(WM_SYSCOMMAND, SC_RESTORE, 0);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsZoomed(m_hwnd));
  EXPECT_EQ(HitTest(1, 1), HTTOPLEFT);
}

// The height is 1000 - 32 = 968. The reported position is (0,0) although the work area starts at y
// = 32, yet the maximised window lands exactly on the work area, so the position counts from the
// work area's corner and not from the screen's.
TEST_F(WindowBaseTest, MaximisedSizeIsTheWorkAreaNotTheScreen) {
  const RECT work{0, 32, 1280, 1000};
  headless::SetWorkArea(work);
  MINMAXINFO info{};
  m_window->SendMessageA(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxPosition, (POINT{0, 0}));
  EXPECT_EQ(info.ptMaxSize, (POINT{1280, 968}));

  m_window->SendMessageA(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  headless::PumpUntilIdle();
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  EXPECT_EQ(rc, work);
}

TEST_F(WindowBaseTest, MinimumSizeOfTheLayoutStillHolds) {
  // The maximised size is set by the base, which leaves the message to the
  // paint manager for the layout's "mininfo" (480 x 360 in the sample).
  MoveWindow(m_hwnd, 10, 10, 100, 100, true);
  headless::PumpUntilIdle();
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  EXPECT_EQ(rc.Width(), 480);
  EXPECT_EQ(rc.Height(), 360);
  // A size above the minimum must pass through unchanged, so the limit is a floor and not a fixed
  // size.
  MoveWindow(m_hwnd, 10, 10, 700, 500, true);
  GetWindowRect(m_hwnd, &rc);
  EXPECT_EQ(rc.Width(), 700);
  EXPECT_EQ(rc.Height(), 500);
}

// A zero answer to WM_NCCALCSIZE leaves the whole window as client area, which is why client and
// window coordinates agree in these tests. The answer to WM_NCACTIVATE is the opposite of its
// WPARAM: 1 lets a deactivation go ahead, and 0 is given on activation.
TEST_F(WindowBaseTest, FrameMessagesAreHandledAsClientArea) {
  EXPECT_EQ(m_window->SendMessageA(WM_NCCALCSIZE, 0, 0), 0);
  EXPECT_EQ(m_window->SendMessageA(WM_NCPAINT, 0, 0), 0);
  EXPECT_EQ(m_window->SendMessageA(WM_NCACTIVATE, 0, 0), 1);
  EXPECT_EQ(m_window->SendMessageA(WM_NCACTIVATE, 1, 0), 0);
}

TEST_F(WindowBaseTest, SystemCloseIsSwallowedButEscapeClosesWithOne) {
  m_window->SendMessageA(WM_SYSCOMMAND, SC_CLOSE, 0);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(m_hwnd));

  // Return goes to the default-key handler, which leaves the window alone.
  headless::KeyDown(m_hwnd, VK_RETURN);
  EXPECT_TRUE(IsWindow(m_hwnd));
  // Zero is the answer for Return as well as for an ordinary key, so the handler claims neither of
  // them.
  EXPECT_EQ(m_window->ResponseDefaultKeyEvent(VK_RETURN), 0);
  EXPECT_EQ(m_window->ResponseDefaultKeyEvent('A'), 0);

  headless::KeyDown(m_hwnd, VK_ESCAPE);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_hwnd));
}

// The key is posted and not sent: a sent Escape would close the dialog before ShowModal had a loop
// to end. The posted one waits in the queue until the nested loop takes it.
TEST_F(WindowBaseTest, EscapeEndsAModalRunWithResultOne) {
  CSampleWnd dialog;
  ASSERT_NE(dialog.Create(m_hwnd, "modal", UI_WNDSTYLE_DIALOG, 0, 60, 60, 640, 480), nullptr);
  HWND dialogWnd = dialog.GetHWND();
  // The key arrives once the nested loop runs.
  PostMessageTo(dialogWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(dialog.ShowModal(), 1u);
  EXPECT_FALSE(IsWindow(dialogWnd));
}

TEST_F(WindowBaseTest, AModalSkinnedWindowAnswersClicksAndKeysFromTheModalHook) {
  // What each injected input makes ShowModal return: the OK button closes
  // with 2, the close button with 1, Escape with 1, Return leaves it open
  // (the loop then ends with nothing left to do and no result).
  struct Case {
    const char* input;
    UINT result;
  };
  for (const Case& c :
       {Case{"okbtn", 2}, Case{"closebtn", 1}, Case{"escape", 1}, Case{"return", 0}}) {
    SCOPED_TRACE(c.input);
    // Created with kDelete, so the test never deletes the dialog itself. The handle is copied out
    // beforehand, and after ShowModal only that handle is used, not the pointer.
    auto* dialog = new CSampleWnd(CSampleWnd::FinalAction::kDelete);
    ASSERT_NE(dialog->Create(m_hwnd, "modal", UI_WNDSTYLE_DIALOG, 0, 60, 60, 640, 480), nullptr);
    const HWND dialogWnd = dialog->GetHWND();
    const std::string input = c.input;
    // ShowModal blocks, so the input has to come from inside it. The hook acts only in the started
    // phase and only for this dialog's handle.
    headless::ScopedModalHook hook([&](HWND modal, headless::ModalPhase phase) {
      if (phase != headless::ModalPhase::kStarted || modal != dialogWnd) return;
      if (input == "escape" || input == "return") {
        headless::KeyDown(modal, input == "escape" ? VK_ESCAPE : VK_RETURN);
        return;
      }
      CControlUI* button = dialog->GetPaintManager().FindControl(input);
      // A failed ASSERT here returns from the lambda alone; ShowModal and the checks after it
      // still run.
      ASSERT_NE(button, nullptr);
      // The fixture's Click and Find work on the main window, so the centre is computed here from
      // the dialog's own control.
      const RECT& rc = button->GetPos();
      headless::Click(modal, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    });
    EXPECT_EQ(dialog->ShowModal(), c.result);
    // Only the Return case gives 0, and there the dialog outlives its loop, so the test has to
    // destroy it before the next case.
    EXPECT_EQ(IsWindow(dialogWnd), c.result == 0);
    if (IsWindow(dialogWnd)) DestroyWindow(dialogWnd);
    // The owner must take input again after each run, including the one that ended without a
    // result.
    EXPECT_TRUE(IsWindowEnabled(m_hwnd));
  }
}

// The fixture's window is created with kNothing, so the object and its paint manager can still be
// queried after the handle is gone. TearDown sees the dead handle, skips DestroyWindow and deletes
// the object.
TEST_F(WindowBaseTest, ClickOnTheCloseButtonEndsTheWindow) {
  Click(Find("closebtn"));
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_hwnd));
  // After the last message the window is neither notifier nor key filter of
  // its paint manager any more (removing again finds nothing).
  EXPECT_FALSE(Pm().RemoveNotifier(m_window));
  EXPECT_FALSE(Pm().RemovePreMessageFilter(m_window));
}

// The skin package is read once per process, so the tests that need a
// process that has never read it run their body in a fresh child.
template <typename Body>
void InFreshProcess(Body body) {
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit a
  // skin package the parent had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures recorded in the child do not reach the parent, so the exit code carries them: a
  // failed check in the body gives 1 and the expected code 0 is missed. The explicit exit is
  // needed because a statement that simply returns counts as a failed death test. The empty
  // pattern accepts whatever the child prints.
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// With no entry to find, nothing is loaded and the count stays 0, yet Create succeeds and the
// window lives on without a root. The module has to be set before Create, and the null buffer can
// only be expected in a process that has not read a skin.
void MissingSkinResourceLeavesTheWindowEmpty() {
  StartHeadlessToolkit();
  static const ResourceModule kEmpty;
  CPaintManagerUI::SetResourceDll(kEmpty);
  CSampleWnd window;
  HWND hwnd = window.Create(nullptr, "empty", UI_WNDSTYLE_FRAME, 0, 0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(window.GetPaintManager().GetRoot(), nullptr);
  EXPECT_FALSE(window.IsInitialised());
  EXPECT_EQ(g_pSkinZipBuffer, nullptr);
  EXPECT_EQ(ResourceLoadCount(), 0u);
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

TEST(WindowSkinTest, MissingSkinResourceLeavesTheWindowEmpty) {
  InFreshProcess(MissingSkinResourceLeavesTheWindowEmpty);
}

// Differs from a missing package: the window counts as initialised although its root is null, so
// code run from Init cannot take a root for granted.
TEST(WindowSkinTest, LayoutMissingFromThePackageGivesNoControls) {
  StartHeadlessToolkit();
  CSampleWnd window;
  // The layout name has to be set before Create, which leads to the layout being loaded.
  window.SetSkinFile("MessageBox/Inform.xml");
  HWND hwnd = window.Create(nullptr, "inform", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 150);
  ASSERT_NE(hwnd, nullptr);
  headless::PumpUntilIdle();
  EXPECT_EQ(window.GetPaintManager().GetRoot(), nullptr);
  // The package itself was registered all the same, and Init still ran.
  EXPECT_NE(g_pSkinZipBuffer, nullptr);
  EXPECT_TRUE(window.IsInitialised());
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

TEST(ResourceTableTest, FindsByTypeAndIdAndCountsLoads) {
  static const std::uint8_t kBytes[] = {1, 2, 3};
  // Both entries share the id 101, so only a lookup that compares the type as well can tell them
  // apart.
  static const ResourceEntry kEntries[] = {{"ZIPRES", 101, kBytes, 3}, {"ICON", 101, kBytes, 1}};
  const ResourceModule module{kEntries};
  EXPECT_EQ(FindResourceA(&module, 101, "ZIPRES"), &kEntries[0]);
  EXPECT_EQ(FindResourceA(&module, 101, "ICON"), &kEntries[1]);
  EXPECT_EQ(FindResourceA(&module, 102, "ZIPRES"), nullptr);
  EXPECT_EQ(FindResourceA(&module, 101, "zipres"), nullptr);  // types compare exactly
  EXPECT_EQ(FindResourceA(&module, 101, nullptr), nullptr);
  // A null module finds nothing here; the fallback to the program's own table is shown below for
  // FromHandle.
  EXPECT_EQ(FindResourceA(nullptr, 101, "ZIPRES"), nullptr);
  // Other tests in the process may have loaded the skin already, so the count is compared with its
  // value now and not with a fixed number.
  const std::size_t before = ResourceLoadCount();
  HGLOBAL loaded = LoadResource(&module, &kEntries[0]);
  EXPECT_EQ(ResourceLoadCount(), before + 1);
  // Locking yields the table's own bytes, not a copy, so the pointer is valid for as long as the
  // table is.
  EXPECT_EQ(LockResource(loaded), kBytes);
  EXPECT_EQ(SizeofResource(&module, &kEntries[0]), 3u);
  EXPECT_EQ(LoadResource(&module, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(&module, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  // Still one more than before: a load of a null entry returns null and is not counted.
  EXPECT_EQ(ResourceLoadCount(), before + 1);
  FreeResource(loaded);

  // Handles: a live module is itself; null or a foreign handle is the program.
  EXPECT_EQ(ResourceModule::FromHandle(&module), &module);
  EXPECT_EQ(ResourceModule::FromHandle(nullptr), ProgramResources());
  const int foreign = 0;
  EXPECT_EQ(ResourceModule::FromHandle(&foreign), ProgramResources());
}

// Enables headless mode directly, since StartHeadlessToolkit would set the program's own resources
// as the instance. The handle is static because the paint manager's instance is shared by the
// process and outlasts this test.
TEST(WindowSkinTest, ForeignInstanceHandleStillFindsTheProgramsSkin) {
  headless::Enable();
  static int instance = 0;
  CPaintManagerUI::SetInstance(&instance);
  CSampleWnd window;
  HWND hwnd = window.Create(nullptr, "foreign", UI_WNDSTYLE_FRAME, 0, 0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  headless::PumpUntilIdle();
  EXPECT_TRUE(window.IsInitialised());
  EXPECT_NE(window.GetPaintManager().FindControl("samplelist"), nullptr);
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

// Here the entry exists, but with null data and size 0. Finding it is not enough: no buffer or
// package may be registered, and the window ends up as empty as with no entry at all.
void EmptySkinResourceLeavesTheWindowEmpty() {
  StartHeadlessToolkit();
  static const ResourceEntry kEmpty[] = {{"ZIPRES", 101, nullptr, 0}};
  static const ResourceModule kModule{kEmpty};
  CPaintManagerUI::SetResourceDll(kModule);
  CSampleWnd window;
  HWND hwnd = window.Create(nullptr, "empty", UI_WNDSTYLE_FRAME, 0, 0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  headless::PumpUntilIdle();
  EXPECT_EQ(window.GetPaintManager().GetRoot(), nullptr);
  EXPECT_FALSE(window.IsInitialised());
  EXPECT_EQ(g_pSkinZipBuffer, nullptr);
  EXPECT_TRUE(CPaintManagerUI::GetResourceZip().empty());
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
}

TEST(WindowSkinTest, EmptySkinResourceLeavesTheWindowEmpty) {
  InFreshProcess(EmptySkinResourceLeavesTheWindowEmpty);
}

TEST(SkinPackageTest, HoldsTheImagesTheCodeNames) {
  StartHeadlessToolkit();
  const ResourceEntry* entry =
      FindResourceA(ProgramResources(), kSkinResourceId, kSkinResourceType);
  ASSERT_NE(entry, nullptr);
  // A zip archive without any entries is 22 bytes long, so a useful package has to be larger.
  ASSERT_GT(entry->size, 22u);
  // A zip archive starts with a local file header.
  EXPECT_EQ(entry->data[0], 'P');
  EXPECT_EQ(entry->data[1], 'K');
  // Registers the bytes directly, so the names can be loaded without creating a window. It has to
  // come before the first LoadResource call below.
  CPaintManagerUI::SetResourceZip(entry->data, entry->size);
  // The images the code writes into attributes, those the shipped layouts
  // name, and the sample layout.
  for (const char* name : {"gameicons.png",
                           "tree_expand.png",
                           "toolbar_hover.png",
                           "disk_bg.png",
                           "tree_hot.bmp",
                           "tree_select.bmp",
                           "progress_fore.png",
                           "progress_back.png",
                           "bg3.png",
                           "border.png",
                           "jb.png",
                           "scrollbar.bmp",
                           "btn_mini_normal.png",
                           "btn_mini_highlight.png",
                           "btn_mini_down.png",
                           "btn_max_normal.png",
                           "btn_max_highlight.png",
                           "btn_max_down.png",
                           "btn_close_normal.png",
                           "btn_close_highlight.png",
                           "btn_close_down.png",
                           "reload_32x32.png",
                           "btn_hot.png",
                           "btn_push.png",
                           "top_button.png",
                           "list_header_bg.png",
                           "list_header_hot.png",
                           "list_header_pushed.png",
                           "list_header_sep.png",
                           "button.png",
                           "button_h.png",
                           "button_p.png",
                           "menu_option_bk.png",
                           "menu_hot_bk.png",
                           "separate_menu_item.png",
                           "menu_bk.png",
                           "demo/sample.xml"}) {
    std::string bytes;
    EXPECT_TRUE(CPaintManagerUI::LoadResource(name, bytes)) << name;
    EXPECT_FALSE(bytes.empty()) << name;
  }
  std::string bmp;
  ASSERT_TRUE(CPaintManagerUI::LoadResource("tree_hot.bmp", bmp));
  // Looks at the unpacked content, so an entry that has the right name but wrong bytes is noticed
  // too.
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The icon is a resource of its own.
  const ResourceEntry* icon = FindResourceA(ProgramResources(), 102, "ICON");
  ASSERT_NE(icon, nullptr);
  // In a PNG signature the letters start at the second byte, hence index 1.
  EXPECT_EQ(icon->data[1], 'P');
  // The id 101 must not turn up as an icon, since type and id have to match together.
  EXPECT_EQ(FindResourceA(ProgramResources(), 101, "ICON"), nullptr);
}

}  // namespace
}  // namespace zt::testing
