// The message box: the layout and caption chosen by kind, the modal loop
// over its owner, and the results of real clicks and keys inside that loop.
#include <gtest/gtest.h>

#include <cstring>

#include "popups_fixture.h"
#include "ui/message_box/message_box.h"
#include "ui/toolkit/core/label_ui.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt::testing {
namespace {

// Checks which layout and caption each kind selects, then runs real boxes, most of them over the
// host window. Show blocks in its own message loop, so a test queues its clicks and keys with the
// driver first; those steps run inside that loop, store what they see in captured locals and end
// the box. Assertions on these locals come after Show returns. Shown boxes are created with new
// and not deleted here, because a box releases itself when its window goes.
struct KindCase {
  int kind;
  const char* skinFile;
  const char* caption;
};

// Kinds 3 and -1 lie outside the three known ones and must fall back to the error layout and
// caption.
TEST(MessageBoxKinds, LayoutAndDefaultCaptionByKind) {
  const KindCase cases[] = {
      {0, "MessageBox/Error.xml", "Error Message"},
      {1, "MessageBox/Confirm.xml", "Confirm Message"},
      {2, "MessageBox/Inform.xml", "Inform Message"},
      {3, "MessageBox/Error.xml", "Error Message"},
      {-1, "MessageBox/Error.xml", "Error Message"},
  };
  for (const KindCase& c : cases) {
    EXPECT_STREQ(CMessageBox::SkinFileForKind(c.kind), c.skinFile) << c.kind;
    EXPECT_STREQ(CMessageBox::DefaultCaptionForKind(c.kind), c.caption) << c.kind;
  }
  // This box can live on the stack because it is not shown: without a window, nothing triggers its
  // self-release.
  CMessageBox box;
  EXPECT_EQ(box.GetSkinFile(), "MessageBox.xml");
  EXPECT_STREQ(box.GetWindowClassName(), "UIMessageBox");
  EXPECT_EQ(box.GetClassStyle(), 0x80Bu);
}

class MessageBoxTest : public PopupTest {
 protected:
  // The box's window while it is open (the only one of its class).
  static HWND BoxWindow(CMessageBox* box) { return box->GetHWND(); }

  // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. A missing
  // control is reported and gives the point (0, 0) instead of a null dereference.
  static POINT ControlCentre(CMessageBox* box, const char* name) {
    CControlUI* control = box->GetPaintManager().FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control != nullptr ? Centre(control) : POINT{0, 0};
  }

  // Steps must be queued before Show is called, since the test's own code does not continue until
  // the box's loop ends.
  CModalDriver m_driver;
};

TEST_F(MessageBoxTest, NullCaptionShowsTheDefaultAndTheBoxIsModalAndCentred) {
  auto* box = new CMessageBox;
  std::string title, message;
  RECT boxRect{}, hostRect{};
  // Starts as true, so the EXPECT_FALSE below also fails if the queued step did not run.
  bool hostEnabled = true;
  DWORD style = 0, exStyle = 0;
  m_driver.Then([&] {
    HWND hwnd = BoxWindow(box);
    title = box->GetPaintManager().FindControl("title")->GetText();
    message = box->GetPaintManager().FindControl("message")->GetText();
    GetWindowRect(hwnd, &boxRect);
    GetWindowRect(m_hostWnd, &hostRect);
    hostEnabled = IsWindowEnabled(m_hostWnd);
    style = GetWindowStyle(hwnd);
    exStyle = GetWindowExStyle(hwnd);
    // A click on the owner's OK button (which closes the owner) while the
    // box is open reaches nothing.
    const POINT hostOk = Centre(m_host->GetPaintManager().FindControl("okbtn"));
    // This click must come before the one on the box's OK: once the box closes, the owner is
    // enabled again and would take it.
    headless::Click(m_hostWnd, hostOk.x, hostOk.y);
    const POINT ok = ControlCentre(box, "okbtn");
    headless::Click(hwnd, ok.x, ok.y);
  });
  // The locals captured by reference stay valid because this call does not return before the step
  // has closed the box.
  const UINT result = box->Show(m_hostWnd, CMessageBox::kError, nullptr,
                                "There are four primary partitions", 300, 150);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(title, "Error Message");
  EXPECT_EQ(message, "There are four primary partitions");
  EXPECT_FALSE(hostEnabled);
  EXPECT_TRUE(IsWindowEnabled(m_hostWnd));
  EXPECT_EQ(boxRect.Width(), 300);
  EXPECT_EQ(boxRect.Height(), 150);
  // Half of 300 and half of 150 are added to reach the box's centre. For an owner spanning 100 to
  // 900 across, the centre is 500 and the box would start at 350.
  EXPECT_EQ(boxRect.left + 150, (hostRect.left + hostRect.right) / 2);
  EXPECT_EQ(boxRect.top + 75, (hostRect.top + hostRect.bottom) / 2);
  // The system caption is the layout's; the rest of the style is as created.
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION), WS_POPUP);
  EXPECT_EQ(exStyle, WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW);
  // The owner's OK did not run: it is still there.
  EXPECT_TRUE(IsWindow(m_hostWnd));
}

struct ResultCase {
  const char* what;
  int kind;
  const char* button;  // clicked, or null for a key
  unsigned int key;
  UINT expected;
};

TEST_F(MessageBoxTest, ResultsOfClicksAndKeys) {
  const ResultCase cases[] = {
      {"OK", CMessageBox::kError, "okbtn", 0, 1},
      {"close button", CMessageBox::kError, "closebtn", 0, 2},
      {"Escape", CMessageBox::kError, nullptr, VK_ESCAPE, 1},
      {"confirm OK", CMessageBox::kConfirm, "okbtn", 0, 1},
      {"confirm Cancel", CMessageBox::kConfirm, "cancelbtn", 0, 2},
      {"confirm close button", CMessageBox::kConfirm, "closebtn", 0, 2},
      {"confirm Escape", CMessageBox::kConfirm, nullptr, VK_ESCAPE, 1},
  };
  for (const ResultCase& c : cases) {
    // Each row needs a new box, as the previous one released itself on closing.
    auto* box = new CMessageBox;
    // Picks the input by row: a named button is clicked at its centre, while a null button means
    // the key is sent to the box's window.
    m_driver.Then([&] {
      HWND hwnd = BoxWindow(box);
      if (c.button != nullptr) {
        const POINT pt = ControlCentre(box, c.button);
        headless::Click(hwnd, pt.x, pt.y);
      } else {
        headless::KeyDown(hwnd, c.key);
      }
    });
    EXPECT_EQ(box->Show(m_hostWnd, c.kind, "Format Partition", "text", 300, 150), c.expected)
        << c.what;
  }
}

TEST_F(MessageBoxTest, ReturnAndOtherClicksLeaveTheBoxOpen) {
  auto* box = new CMessageBox;
  bool openAfterReturn = false, openAfterMessageClick = false;
  m_driver.Then([&] {
    headless::KeyDown(BoxWindow(box), VK_RETURN);
    // Lets anything that Return posted be handled first; otherwise the box could look open merely
    // because its close was still waiting in the queue.
    headless::PumpUntilIdle();
    openAfterReturn = IsWindow(BoxWindow(box));
    const POINT pt = ControlCentre(box, "message");
    headless::Click(BoxWindow(box), pt.x, pt.y);
    openAfterMessageClick = IsWindow(BoxWindow(box));
  });
  // The first step leaves the box open, so this second one has to close it or Show would keep
  // waiting.
  m_driver.Then([&] {
    const POINT pt = ControlCentre(box, "okbtn");
    headless::Click(BoxWindow(box), pt.x, pt.y);
  });
  EXPECT_EQ(box->Show(m_hostWnd, CMessageBox::kError, nullptr, "text", 300, 120), 1u);
  EXPECT_TRUE(openAfterReturn);
  EXPECT_TRUE(openAfterMessageClick);
}

TEST_F(MessageBoxTest, GivenCaptionReplacesTheLayoutText) {
  auto* box = new CMessageBox;
  std::string title;
  m_driver.Then([&] {
    // The title is read while the box is open, because its controls are gone once the box has
    // released itself.
    title = box->GetPaintManager().FindControl("title")->GetText();
    headless::KeyDown(BoxWindow(box), VK_ESCAPE);
  });
  box->Show(m_hostWnd, CMessageBox::kError, "Create Partition", "text", 300, 150);
  EXPECT_EQ(title, "Create Partition");
}

TEST_F(MessageBoxTest, InformKindHasNoLayoutAndStillCloses) {
  // The package holds no inform layout: the box is an empty window, the
  // caption and text have nowhere to go, and Escape still ends it.
  auto* box = new CMessageBox;
  // Starts as true so that the final check proves the lookup ran and found no title.
  bool hasTitle = true;
  m_driver.Then([&] {
    hasTitle = box->GetPaintManager().FindControl("title") != nullptr;
    headless::KeyDown(BoxWindow(box), VK_ESCAPE);
  });
  EXPECT_EQ(box->Show(m_hostWnd, CMessageBox::kInform, nullptr, "text", 300, 120), 1u);
  EXPECT_FALSE(hasTitle);
}

TEST_F(MessageBoxTest, QuitEndsTheLoopAndTheBoxGoesLater) {
  auto* box = new CMessageBox;
  HWND hwnd = nullptr;
  m_driver.Then([&] {
    // The handle is kept for the checks after Show, when the window must still exist.
    hwnd = box->GetHWND();
    PostQuitMessage(3);
  });
  // The loop ended by a quit and not by a button, so the result is 0, distinct from the 1 of OK
  // and the 2 of Cancel.
  EXPECT_EQ(box->Show(m_hostWnd, CMessageBox::kError, nullptr, "text", 300, 120), 0u);
  // The quit is passed on to the enclosing loop, which this test is.
  QueuedMessage quit;
  ASSERT_TRUE(WindowSystem::Instance().Peek(quit));
  EXPECT_EQ(quit.message, WM_QUIT);
  // The exit code given to PostQuitMessage must survive being passed on, or the enclosing loop
  // would end with a different one.
  EXPECT_EQ(quit.wParam, 3u);
  // The box outlived its Show and still releases itself when it goes.
  ASSERT_TRUE(IsWindow(hwnd));
  // The owner must be usable again even though the box's window is still there.
  EXPECT_TRUE(IsWindowEnabled(m_hostWnd));
  // Nothing else closes this box after the quit, so the test destroys the window and pumps until
  // it has gone.
  DestroyWindow(hwnd);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageBoxTest, WithoutOwnerItCentresOnTheWorkArea) {
  headless::SetWorkArea(RECT{0, 0, 1000, 800});
  auto* box = new CMessageBox;
  RECT rc{};
  m_driver.Then([&] {
    GetWindowRect(BoxWindow(box), &rc);
    headless::KeyDown(BoxWindow(box), VK_ESCAPE);
  });
  EXPECT_EQ(
      box->Show(nullptr, CMessageBox::kError, nullptr, "Zelvaran Tessaly is running!", 300, 120),
      1u);
  // Centred in 1000 x 800: (1000 - 300) / 2 = 350 and (800 - 120) / 2 = 340, then the box's own
  // 300 and 120 give 650 and 460.
  EXPECT_EQ(rc, (RECT{350, 340, 650, 460}));
}

// The box grows until its text shows whole: wrapped at its width first,
// then taller, then (at the work area's height) wider, never past the work
// area; a text that fits keeps the opener's size.
TEST_F(MessageBoxTest, TheBoxGrowsToShowItsWholeText) {
  std::string sentence =
      "The partition table of disk 2 names a partition past the end of the disk. ";
  // The 200 letters hold no space, so wrapping between words cannot help and the line has to break
  // inside the name.
  std::string longPath = "/dev/disk/by-id/" + std::string(200, 'x');
  struct GrowCase {
    const char* name;
    std::string text;
    RECT work;
    bool taller, wider, atWorkHeight;
  };
  std::string three, many;
  for (int i = 0; i < 3; ++i) three += sentence;
  // One sentence has 74 characters, so this makes 4,440 of them, far more than an 800 x 400 work
  // area is expected to show.
  for (int i = 0; i < 60; ++i) many += sentence;
  const GrowCase cases[] = {
      {"short", "The current disk is write-protected", RECT{0, 0, 1920, 1040}, false, false, false},
      {"three sentences", three, RECT{0, 0, 1920, 1040}, true, false, false},
      {"a long path, broken inside", longPath, RECT{0, 0, 1920, 1040}, true, false, false},
      {"more than the work area holds", many, RECT{0, 0, 800, 400}, true, true, true},
  };
  for (const GrowCase& c : cases) {
    // Must be set before Show, because the work area limits how far the box may grow.
    headless::SetWorkArea(c.work);
    auto* box = new CMessageBox;
    RECT rc{}, text{};
    SIZE need{};
    m_driver.Then([&] {
      GetWindowRect(BoxWindow(box), &rc);
      auto* message = static_cast<CLabelUI*>(box->GetPaintManager().FindControl("message"));
      text = message->GetPos();
      const RECT pad = message->GetTextPadding();
      // Removing the padding leaves the area the text can really use; measuring against the full
      // label would pass a text that is cut at its edges.
      text.left += pad.left;
      text.right -= pad.right;
      text.top += pad.top;
      text.bottom -= pad.bottom;
      // Measures the text wrapped at the label's inner width, in the label's own font, while the
      // box and its resources still exist.
      need = CRenderEngine::MeasureText(&box->GetPaintManager(), message->GetText(),
                                        message->GetFont(), false, text.Width());
      // The row's index names the picture, giving message_box_grows_0.png to
      // message_box_grows_3.png.
      headless::SaveWindowPng(BoxWindow(box), ArtifactFolder() + "/message_box_grows_" +
                                                  std::to_string(&c - cases) + ".png");
      headless::KeyDown(BoxWindow(box), VK_ESCAPE);
    });
    box->Show(m_hostWnd, CMessageBox::kError, "Create Partition", c.text.c_str(), 300, 150);
    // Comparing two truth values checks both directions: a long text must push the height past
    // 150, and a short one must leave it alone.
    EXPECT_EQ(rc.Height() > 150, c.taller) << c.name;
    EXPECT_EQ(rc.Width() > 300, c.wider) << c.name;
    EXPECT_LE(rc.Width(), c.work.right - c.work.left) << c.name;
    EXPECT_LE(rc.Height(), c.work.bottom - c.work.top) << c.name;
    EXPECT_EQ(rc.Height() == c.work.bottom - c.work.top, c.atWorkHeight) << c.name;
    // A box stopped at the work area's height may still be too small for its text, so the fit is
    // checked just for the other rows.
    if (!c.atWorkHeight) {
      EXPECT_LE(need.cy, text.Height()) << c.name << ": the text does not fit";
      EXPECT_LE(need.cx, text.Width()) << c.name << ": the text does not fit";
    }
  }
}

}  // namespace
}  // namespace zt::testing
