// CListLabelElementUI: a list row that shows one text across its width,
// plain or with inline markup when the owner's rows show markup.
#pragma once

#include "ui/toolkit/controls/list_element_ui.h"

namespace zt {

class CListLabelElementUI : public CListElementUI {
 public:
  std::string_view GetClass() const override;  // "ListLabelElementUI"
  void* GetInterface(std::string_view name) override;

  SIZE EstimateSize(SIZE available) override;
  void DrawItemText(CRenderContext& ctx, const RECT& rcItem) override;
};

}  // namespace zt
