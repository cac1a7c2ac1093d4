// CHorizontalLayoutUI: places its visible, non-float children left to right.
// Children with a fixed width keep it (within their min/max); the width left
// over is shared equally by the others. Heights stretch to the inner height
// unless fixed; a child sits at the top of the row, moved down by its padding.
#pragma once

#include "ui/toolkit/core/container_ui.h"

namespace zt {

class CHorizontalLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override;  // "HorizontalLayoutUI"
  void* GetInterface(std::string_view name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace zt
