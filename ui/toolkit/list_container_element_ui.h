// CListContainerElementUI: a list row that holds controls instead of text.
// It behaves as a row (index, owner, selection, "itemclick" and
// "itemactivate", state background from the owner's look) while its
// children are laid over its whole inner area. A disabled row cannot be
// selected, but its children still take their own clicks.
#pragma once

#include "ui/toolkit/container_ui.h"
#include "ui/toolkit/list_interfaces.h"

namespace zt {

class CListContainerElementUI : public CContainerUI, public IListItemUI {
 public:
  CListContainerElementUI();

  std::string_view GetClass() const override;  // "ListContainerElementUI"
  void* GetInterface(std::string_view name) override;
  UINT GetControlFlags() const override;
  bool Activate() override;  // sends "itemactivate"

  // IListItemUI.
  int GetIndex() const override;
  void SetIndex(int index) override;
  IListOwnerUI* GetOwner() override;
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override;
  bool Select(bool bSelect = true) override;
  bool IsExpanded() const override;
  bool Expand(bool bExpand = true) override;
  void DrawItemText(CRenderContext& ctx, const RECT& rcItem) override;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;
  void DrawItemBk(CRenderContext& ctx, const RECT& rcItem);

 protected:
  int m_iIndex = -1;
  bool m_bSelected = false;
  UINT m_uButtonState = 0;
  IListOwnerUI* m_pOwner = nullptr;
};

}  // namespace zt
