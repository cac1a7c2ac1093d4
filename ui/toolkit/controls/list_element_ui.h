// CListElementUI: what every text row of a list or drop-down shares. A row
// selects itself on a press, then reports "itemclick"; a double click or
// Return reports "itemactivate"; keys and the wheel go to the owner. It
// paints its background from the owner's look by state (disabled, selected,
// hot, normal) and leaves the text to the derived row.
#pragma once

#include "ui/toolkit/controls/list_row_ui.h"
#include "ui/toolkit/core/control_ui.h"

namespace zt {

class CListElementUI : public CListRowUI<CControlUI> {
 public:
  CListElementUI();

  std::string_view GetClass() const override;          // "ListElementUI"
  void* GetInterface(std::string_view name) override;  // also "ListItem"
  void SetEnabled(bool enabled = true) override;

  void Invalidate();
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  // The normal state uses the row's own background colour and image when
  // it has them, else the owner's.
  void DrawItemBk(CRenderContext& ctx, const RECT& rcItem);

 protected:
  // The text colour for the row's state.
  DWORD ItemTextColor() const;
  // The height a row of one text line needs in the owner's font.
  int DefaultRowHeight();
};

}  // namespace zt
