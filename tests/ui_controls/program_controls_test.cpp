// The program's control factory: each tag a layout may name gives its
// control, through the dialog builder's callback.
#include <string>

#include "controls_fixture.h"

namespace zt::testing {
namespace {

TEST(ProgramControlsTest, TagsGiveTheirControls) {
  const struct {
    const char* tag;
    const char* className;
  } cases[] = {{"DiskList", "DiskListUI"},
               {"OperationList", "OperationListUI"},
               {"HorizontalLayoutOption", "HorizontalLayoutOptionUI"},
               {"SliderEx", "SliderExUI"},
               {"MenuOption", "MenuOptionUI"}};
  for (const auto& c : cases) {
    CControlUI* control = CreateProgramControl(c.tag);
    ASSERT_NE(control, nullptr) << c.tag;
    EXPECT_EQ(control->GetClass(), c.className);
    delete control;
  }
  for (const char* tag : {"Button", "disklist", "DiskListUI", "", "ListEx"})
    EXPECT_EQ(CreateProgramControl(tag), nullptr) << tag;
}

class LayoutTest : public ControlsTest {};

TEST_F(LayoutTest, LayoutsNameTheControls) {
  Open(
      "<VerticalLayout><DiskList name='a' height='40'/><OperationList name='b' height='40'/>"
      "<HorizontalLayoutOption name='c' height='20' group='g' selected='true'/>"
      "<HorizontalLayoutOption name='c2' height='20' group='g'/>"
      "<SliderEx name='d' height='20' leftvalue='5' rightvalue='50'/>"
      "<MenuOption name='e' height='20'/></VerticalLayout>");
  EXPECT_EQ(Find("a")->GetClass(), "DiskListUI");
  EXPECT_EQ(Find("b")->GetClass(), "OperationListUI");
  EXPECT_EQ(Find("c")->GetClass(), "HorizontalLayoutOptionUI");
  EXPECT_EQ(Find("d")->GetClass(), "SliderExUI");
  EXPECT_EQ(Find("e")->GetClass(), "MenuOptionUI");
  // A block grouped by its layout joins the group once it is attached.
  std::vector<CControlUI*>* group = Pm().GetOptionGroup("g");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->size(), 2u);
}

}  // namespace
}  // namespace zt::testing
