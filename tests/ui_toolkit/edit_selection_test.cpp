// The edit field's selection: Shift with the caret keys, Ctrl+A, a drag
// and taking the focus from the keyboard select; typing, Backspace and
// Delete replace or remove the selection; Ctrl+C, Ctrl+X and Ctrl+V go
// through the clipboard (the process's own without a display), a paste
// passing the field's filters. Key sequences run from a field that holds
// "hello" with the caret at its end.
#include <gtest/gtest.h>

#include "tests/ui_toolkit/test_window.h"
#include "ui/toolkit/controls/edit_ui.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {
namespace {

using test::Center;
using test::TestWindow;

// One step: a key (with modifiers held) or typed text.
struct Step {
  unsigned int key = 0;
  bool shift = false;
  bool control = false;
  const char* text = nullptr;
};
Step Key(unsigned int key) { return Step{key, false, false, nullptr}; }
Step Shift(unsigned int key) { return Step{key, true, false, nullptr}; }
Step Ctrl(unsigned int key) { return Step{key, false, true, nullptr}; }
Step Text(const char* text) { return Step{0, false, false, text}; }

struct SelectionCase {
  const char* name;
  std::vector<Step> steps;
  const char* text;      // the field's text afterwards
  const char* selected;  // its selected text afterwards
};

class EditSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_wnd = new TestWindow(test::LayoutPath("sample.xml"));
    ASSERT_NE(m_wnd->Create(nullptr, "sample", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300), nullptr);
    m_hwnd = m_wnd->GetHWND();
    headless::PumpUntilIdle();
    m_edit = static_cast<CEditUI*>(m_wnd->pm.FindControl("name"));
    ASSERT_NE(m_edit, nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_hwnd);
    delete m_wnd;
  }
  void Run(const Step& s) {
    if (s.text != nullptr) {
      headless::TypeText(m_hwnd, s.text);
      return;
    }
    WindowSystem& ws = WindowSystem::Instance();
    if (s.shift) ws.PostInput(m_hwnd, WM_KEYDOWN, VK_SHIFT, 0);
    if (s.control) ws.PostInput(m_hwnd, WM_KEYDOWN, VK_CONTROL, 0);
    headless::KeyDown(m_hwnd, s.key);
    if (s.control) ws.PostInput(m_hwnd, WM_KEYUP, VK_CONTROL, 0);
    if (s.shift) ws.PostInput(m_hwnd, WM_KEYUP, VK_SHIFT, 0);
    headless::PumpUntilIdle();
  }

  TestWindow* m_wnd = nullptr;
  HWND m_hwnd = nullptr;
  CEditUI* m_edit = nullptr;
};

TEST_F(EditSelectionTest, KeysSelectReplaceAndUseTheClipboard) {
  const SelectionCase cases[] = {
      {"Shift+Left twice selects back", {Shift(VK_LEFT), Shift(VK_LEFT)}, "hello", "lo"},
      {"typing replaces the selection", {Shift(VK_LEFT), Shift(VK_LEFT), Text("p")}, "help", ""},
      {"Shift+Home selects to the start", {Key(VK_LEFT), Shift(VK_HOME)}, "hello", "hell"},
      {"Shift+End from the start", {Key(VK_HOME), Key(VK_RIGHT), Shift(VK_END)}, "hello", "ello"},
      {"Left without Shift collapses to the start",
       {Shift(VK_LEFT), Shift(VK_LEFT), Key(VK_LEFT), Text("X")},
       "helXlo",
       ""},
      {"Ctrl+A selects all", {Ctrl('A')}, "hello", "hello"},
      {"Backspace removes the selection", {Shift(VK_HOME), Key(VK_BACK)}, "", ""},
      {"Delete removes the selection", {Key(VK_HOME), Shift(VK_RIGHT), Key(VK_DELETE)}, "ello", ""},
      {"Ctrl+C then Ctrl+V at the end",
       {Shift(VK_LEFT), Shift(VK_LEFT), Ctrl('C'), Key(VK_END), Ctrl('V')},
       "hellolo",
       ""},
      {"Ctrl+X cuts, Ctrl+V at the start puts it back",
       {Ctrl('A'), Ctrl('X'), Text("ab"), Key(VK_HOME), Ctrl('V')},
       "helloab",
       ""},
      {"Shift+Delete cuts, Shift+Insert pastes",
       {Shift(VK_LEFT), Shift(VK_DELETE), Key(VK_HOME), Shift(VK_INSERT)},
       "ohell",
       ""},
      {"a paste passes the field's limit of 8 characters",
       {Ctrl('A'), Ctrl('C'), Key(VK_END), Ctrl('V')},
       "hellohel",
       ""},
  };
  for (const SelectionCase& c : cases) {
    m_edit->SetText("hello");
    m_edit->SetFocus();
    m_edit->SetCaretPos(5);
    headless::PumpUntilIdle();
    for (const Step& s : c.steps) Run(s);
    EXPECT_EQ(m_edit->GetText(), c.text) << c.name;
    EXPECT_EQ(m_edit->GetSelText(), c.selected) << c.name;
    EXPECT_FALSE(IsKeyDown(VK_SHIFT) || IsKeyDown(VK_CONTROL)) << c.name;
  }
}

TEST_F(EditSelectionTest, FocusFromTheKeyboardSelectsAndAClickPlacesTheCaret) {
  m_edit->SetText("hello");
  m_edit->SetFocus();
  headless::PumpUntilIdle();
  EXPECT_EQ(m_edit->GetSelText(), "hello");
  // The selection is painted behind the text.
  const RECT rc = m_edit->GetPos();
  int marked = 0;
  for (int x = rc.left; x < rc.right; ++x) {
    if ((headless::PixelAt(m_hwnd, x, (rc.top + rc.bottom) / 2) & 0xFFFFFF) ==
        (stock_colors::kTextSelectionBk & 0xFFFFFF)) {
      ++marked;
    }
  }
  EXPECT_GT(marked, 5) << "the selection is not painted";
  // A click puts the caret down and clears the selection; a drag from
  // there to the start selects what it passed.
  const POINT end{rc.right - 3, (rc.top + rc.bottom) / 2};
  headless::Click(m_hwnd, end.x, end.y);
  EXPECT_EQ(m_edit->GetSelText(), "");
  EXPECT_EQ(m_edit->GetCaretPos(), 5u);
  headless::LeftDown(m_hwnd, end.x, end.y);
  headless::MouseMove(m_hwnd, rc.left + 1, end.y);
  headless::LeftUp(m_hwnd, rc.left + 1, end.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(m_edit->GetSelText(), "hello");
  // A double click selects everything too.
  headless::Click(m_hwnd, end.x, end.y);
  headless::DoubleClick(m_hwnd, end.x, end.y);
  EXPECT_EQ(m_edit->GetSelText(), "hello");
}

}  // namespace
}  // namespace zt
