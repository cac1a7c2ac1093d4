// CListRowUI: what a list row is, whatever it shows: its index in the list,
// its owner, its selection and hover state, the notifications it sends
// ("itemclick" on a press, "itemactivate" on a double click or Return) and
// its state background taken from the owner's look. It is written once over
// the control it is built on: a plain control for text rows
// (CListElementUI) and a container for rows that hold controls
// (CListContainerElementUI). A disabled row cannot be selected.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/control_ui.h"

namespace zt {

template <class Base>
class CListRowUI : public Base, public IListItemUI {
 public:
  void* GetInterface(std::string_view name) override;  // also "ListItem"
  UINT GetControlFlags() const override;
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

  // Presses select the row; keys, the wheel and the rest go to the owner.
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // `repaintAfterInput`: the row repaints itself after every press and
  // activation, not only when its selection changes. `returnNeedsKeyboard`:
  // Return activates the row only while its keyboard input is enabled.
  CListRowUI(bool repaintAfterInput, bool returnNeedsKeyboard);

  // Paints the background for the row's state (disabled, selected, hot,
  // normal) and the owner's line under it; `normalColor` and `normalImage`
  // are the look of the normal state.
  void DrawRowBk(CRenderContext& ctx, const RECT& rcItem, DWORD normalColor,
                 const std::string& normalImage);

  int m_index = -1;
  bool m_selected = false;
  UINT m_buttonState = 0;
  IListOwnerUI* m_owner = nullptr;

 private:
  // Hands the event to the owner, or to the base control without one.
  void PassOn(TEventUI& event);

  bool m_repaintAfterInput;
  bool m_returnNeedsKeyboard;
};

extern template class CListRowUI<CControlUI>;
extern template class CListRowUI<CContainerUI>;

}  // namespace zt
