// The menu option: a release asks for the menu; afterwards merely moving the
// pointer onto another menu option opens its menu.
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/controls/menu_option_ui.h"

namespace zt::testing {
namespace {

class MenuOptionTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Open(
        "<VerticalLayout><HorizontalLayout height='24'>"
        "<MenuOption name='file' width='60' text='File'/>"
        "<MenuOption name='edit' width='60' text='Edit'/>"
        "<Control/></HorizontalLayout><Control/></VerticalLayout>");
  }
};

TEST_F(MenuOptionTest, ReleaseAsksForTheMenuThenEnteringAnotherOpensIt) {
  auto* file = Find<CMenuOptionUI>("file");
  auto* edit = Find<CMenuOptionUI>("edit");
  EXPECT_EQ(file->GetClass(), "MenuOptionUI");
  if (!CMenuOptionUI::IsMenuShown()) {
    // Before any release, entering opens nothing.
    const POINT pt = Centre(edit);
    headless::MouseMove(m_hwnd, pt.x, pt.y);
    EXPECT_TRUE(NotesOf("showmenu").empty());
    headless::MouseMove(m_hwnd, 300, 100);
  }
  Click(file);
  EXPECT_EQ(NotesOf("showmenu"), (std::vector<std::string>{"showmenu file"}));
  EXPECT_TRUE(CMenuOptionUI::IsMenuShown());
  ClearNotes();

  const POINT pt = Centre(edit);
  headless::MouseMove(m_hwnd, pt.x, pt.y);  // no button pressed
  EXPECT_EQ(NotesOf("showmenu"), (std::vector<std::string>{"showmenu edit"}));
  ClearNotes();
  // Moving within the option enters nothing new.
  headless::MouseMove(m_hwnd, pt.x + 2, pt.y);
  EXPECT_TRUE(NotesOf("showmenu").empty());
  // Back onto the first one.
  const POINT back = Centre(file);
  headless::MouseMove(m_hwnd, back.x, back.y);
  EXPECT_EQ(NotesOf("showmenu"), (std::vector<std::string>{"showmenu file"}));
}

}  // namespace
}  // namespace zt::testing
