// CListElementUI: what every text row of a list or drop-down shares. A row
// selects itself on a press, then reports "itemclick"; a double click or
// Return reports "itemactivate"; keys and the wheel go to the owner. It
// paints its background from the owner's look by state (disabled, selected,
// hot, normal) and leaves the text to the derived row.
#pragma once

#include "ui/toolkit/control_ui.h"
#include "ui/toolkit/list_interfaces.h"

namespace zt {

class CListElementUI : public CControlUI, public IListItemUI {
 public:
  CListElementUI();

  std::string_view GetClass() const override;          // "ListElementUI"
  void* GetInterface(std::string_view name) override;  // also "ListItem"
  UINT GetControlFlags() const override;
  void SetEnabled(bool enabled = true) override;
  // Sends "itemactivate".
  bool Activate() override;

  // IListItemUI.
  int GetIndex() const override;
  void SetIndex(int index) override;
  IListOwnerUI* GetOwner() override;
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override;
  bool Select(bool bSelect = true) override;
  bool IsExpanded() const override;
  bool Expand(bool bExpand = true) override;

  void Invalidate();
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  void DrawItemBk(CRenderContext& ctx, const RECT& rcItem);

 protected:
  // The text colour for the row's state.
  DWORD ItemTextColor() const;
  // The height a row of one text line needs in the owner's font.
  int DefaultRowHeight();

  int m_iIndex = -1;
  bool m_bSelected = false;
  UINT m_uButtonState = 0;
  IListOwnerUI* m_pOwner = nullptr;
};

}  // namespace zt
