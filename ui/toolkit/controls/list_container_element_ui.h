// CListContainerElementUI: a list row that holds controls instead of text.
// It behaves as a row (index, owner, selection, "itemclick" and
// "itemactivate", state background from the owner's look) while its
// children are laid over its whole inner area. A disabled row cannot be
// selected, but its children still take their own clicks.
#pragma once

#include "ui/toolkit/controls/list_row_ui.h"
#include "ui/toolkit/core/container_ui.h"

namespace zt {

class CListContainerElementUI : public CListRowUI<CContainerUI> {
 public:
  CListContainerElementUI();

  std::string_view GetClass() const override;  // "ListContainerElementUI"
  void* GetInterface(std::string_view name) override;
  void DrawItemText(CRenderContext& ctx, const RECT& rcItem) override;

  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  // The normal state uses the owner's background colour and image; the
  // row's own are painted over it with the rest of the container.
  void DrawItemBk(CRenderContext& ctx, const RECT& rcItem);
};

}  // namespace zt
