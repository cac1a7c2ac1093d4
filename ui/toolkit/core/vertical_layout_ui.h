// CVerticalLayoutUI: stacks its visible, non-float children top to bottom.
// Children with a fixed height keep it (within their min/max); the height
// left over is shared equally by the children without one. Widths stretch
// to the inner width unless fixed. Padding of each child and the container's
// child padding are honoured; content beyond the inner area scrolls when
// the vertical scroll bar is enabled.
#pragma once

#include "ui/toolkit/core/container_ui.h"

namespace zt {

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override;  // "VerticalLayoutUI"
  void* GetInterface(std::string_view name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace zt
