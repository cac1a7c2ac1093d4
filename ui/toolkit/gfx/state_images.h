// CStateImages: the images a control shows by its state, as a layout names
// them ("normalimage", "hotimage", "pushedimage", "focusedimage",
// "disabledimage"). A control says which of the states it has; the set
// takes only their attributes, so an attribute a control does not know
// still goes on to its base class. Choose gives the image for the current
// state; painting it (and any look beyond the image) stays with the control.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zt {

enum class ImageState { kNormal, kHot, kPushed, kFocused, kDisabled };

class CStateImages {
 public:
  explicit CStateImages(std::initializer_list<ImageState> states);

  const std::string& Get(ImageState state) const;
  void Set(ImageState state, std::string_view image);

  // The state whose image the attribute `name` sets, when the control has
  // that state; nothing otherwise.
  std::optional<ImageState> StateOfAttribute(std::string_view name) const;

  // The image to show: the first one set of disabled, pushed, hot and
  // focused among the states that hold, in that order; else the normal one
  // (which may be empty).
  const std::string& Choose(bool disabled, bool pushed, bool hot, bool focused) const;

 private:
  static constexpr size_t kStates = 5;
  std::array<std::string, kStates> m_images;
  std::array<bool, kStates> m_has{};
};

}  // namespace zt
