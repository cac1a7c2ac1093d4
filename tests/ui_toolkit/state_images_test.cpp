// A control's state images: only the states the control has take their
// attribute, and the image shown follows disabled, pushed, hot, focused,
// skipping states without an image, down to the normal one.
#include <gtest/gtest.h>

#include "ui/toolkit/gfx/state_images.h"

namespace zt {
namespace {

TEST(StateImagesTest, TakesOnlyTheAttributesOfItsStates) {
  const CStateImages images{ImageState::kNormal, ImageState::kHot, ImageState::kPushed};
  EXPECT_EQ(images.StateOfAttribute("normalimage"), ImageState::kNormal);
  EXPECT_EQ(images.StateOfAttribute("hotimage"), ImageState::kHot);
  EXPECT_EQ(images.StateOfAttribute("pushedimage"), ImageState::kPushed);
  EXPECT_EQ(images.StateOfAttribute("focusedimage"), std::nullopt);
  EXPECT_EQ(images.StateOfAttribute("disabledimage"), std::nullopt);
  EXPECT_EQ(images.StateOfAttribute("bkimage"), std::nullopt);
}

TEST(StateImagesTest, ChoosesTheFirstSetImageOfTheStatesThatHold) {
  CStateImages images{ImageState::kNormal, ImageState::kHot, ImageState::kPushed,
                      ImageState::kFocused, ImageState::kDisabled};
  images.Set(ImageState::kNormal, "n.png");
  images.Set(ImageState::kHot, "h.png");
  images.Set(ImageState::kFocused, "f.png");
  images.Set(ImageState::kDisabled, "d.png");
  struct Case {
    bool disabled, pushed, hot, focused;
    const char* expected;
  };
  const Case cases[] = {
      {false, false, false, false, "n.png"}, {true, true, true, true, "d.png"},
      {false, true, true, true, "h.png"},  // no pushed image: hot is next
      {false, true, false, false, "n.png"},  {false, false, false, true, "f.png"},
      {false, false, true, true, "h.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(images.Choose(c.disabled, c.pushed, c.hot, c.focused), c.expected)
        << c.disabled << c.pushed << c.hot << c.focused;
  }
}

}  // namespace
}  // namespace zt
