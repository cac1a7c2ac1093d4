/*
 * Keeps one image string for each control state and picks the one to paint. StateOfAttribute
 * applies the constructor's list of states, but Get and Set do not, so a caller asks it first and
 * stores the image under the state it returns.
 */
#include "ui/toolkit/gfx/state_images.h"

namespace zt {

namespace {

constexpr size_t Slot(ImageState state) { return static_cast<size_t>(state); }

struct AttributeName {
  std::string_view name;
  ImageState state;
};

constexpr AttributeName kAttributes[] = {
    {"normalimage", ImageState::kNormal},     {"hotimage", ImageState::kHot},
    {"pushedimage", ImageState::kPushed},     {"focusedimage", ImageState::kFocused},
    {"disabledimage", ImageState::kDisabled},
};

}  // namespace

CStateImages::CStateImages(std::initializer_list<ImageState> states) {
  for (ImageState state : states) m_has[Slot(state)] = true;
}

const std::string& CStateImages::Get(ImageState state) const { return m_images[Slot(state)]; }

void CStateImages::Set(ImageState state, std::string_view image) {
  m_images[Slot(state)] = std::string(image);
}

std::optional<ImageState> CStateImages::StateOfAttribute(std::string_view name) const {
  for (const AttributeName& a : kAttributes) {
    if (a.name == name) {
      if (!m_has[Slot(a.state)]) return std::nullopt;
      return a.state;
    }
  }
  return std::nullopt;
}

const std::string& CStateImages::Choose(bool disabled, bool pushed, bool hot, bool focused) const {
  const std::pair<bool, ImageState> order[] = {{disabled, ImageState::kDisabled},
                                               {pushed, ImageState::kPushed},
                                               {hot, ImageState::kHot},
                                               {focused, ImageState::kFocused}};
  // A state that holds but has no image is passed over: a control both pushed and hot, with only a
  // hot image set, gets the hot one. The returned reference points into m_images, so a later Set
  // of that state changes what it shows.
  for (const auto& [holds, state] : order) {
    if (holds && !Get(state).empty()) return Get(state);
  }
  return Get(ImageState::kNormal);
}

}  // namespace zt
