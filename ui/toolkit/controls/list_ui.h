// CListUI: a list of selectable rows under an optional header. The list is a
// vertical layout of two parts: the header (CListHeaderUI, whose items give
// the columns) and the body (CListBodyUI), a scrolling vertical layout that
// holds the rows. Item operations (Add, GetItemAt, ...) address the rows;
// header controls passed to Add go to the header. The list keeps at most one
// selected row (GetCurSel, -1 for none), sends "itemselect" when the
// selection changes, and keeps each row's index equal to its position.
#pragma once

#include "ui/toolkit/controls/list_header_ui.h"
#include "ui/toolkit/controls/list_interfaces.h"
#include "ui/toolkit/core/vertical_layout_ui.h"

namespace zt {

class CListUI;

// The scrolling part of a list; events it does not use go to the list.
class CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner);
  std::string_view GetClass() const override;  // "ListBodyUI"
  void DoEvent(TEventUI& event) override;
  void DoPaint(CRenderContext& ctx, const RECT& rcPaint) override;

 private:
  CListUI* m_owner;
};

class CListUI : public CVerticalLayoutUI, public IListUI {
 public:
  CListUI();

  std::string_view GetClass() const override;          // "ListUI"
  void* GetInterface(std::string_view name) override;  // also "List", "IListOwner"
  UINT GetControlFlags() const override;

  // Rows. A header passed to Add replaces the header; a header item joins it.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  // IListUI.
  TListInfoUI* GetListInfo() override;
  int GetCurSel() const override;
  // Selects a visible, enabled row and scrolls it into view; -1 clears the
  // selection. Sends "itemselect" (wParam: new index, lParam: old index)
  // when the selection changed.
  bool SelectItem(int index, bool bTakeFocus = false) override;
  CListHeaderUI* GetHeader() const override;
  CContainerUI* GetList() const override;
  bool ExpandItem(int index, bool bExpand = true) override;
  int GetExpandedItem() const override;
  void DoEvent(TEventUI& event) override;

  void EnsureVisible(int index);
  void Scroll(int dx, int dy);

  // Scrolling addresses the body.
  SIZE GetScrollPos() const override;
  SIZE GetScrollRange() const override;
  void SetScrollPos(SIZE pos) override;
  void LineUp() override;
  void LineDown() override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void EndDown() override;

  // The rows' look.
  void SetItemShowHtml(bool showHtml = true);
  bool IsItemShowHtml() const;
  void SetItemFont(int index);
  void SetItemTextStyle(UINT style);
  void SetItemTextPadding(RECT padding);
  void SetItemTextColor(DWORD color);
  void SetItemBkColor(DWORD color);
  void SetItemBkImage(std::string_view image);
  void SetSelectedItemTextColor(DWORD color);
  void SetSelectedItemBkColor(DWORD color);
  DWORD GetSelectedItemBkColor() const;
  void SetSelectedItemImage(std::string_view image);
  std::string GetSelectedItemImage() const;
  void SetHotItemTextColor(DWORD color);
  void SetHotItemBkColor(DWORD color);
  void SetHotItemImage(std::string_view image);
  void SetDisabledItemTextColor(DWORD color);
  void SetDisabledItemBkColor(DWORD color);
  void SetItemLineColor(DWORD color);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // The nearest visible, enabled row from `start` in the given direction;
  // -1 when there is none.
  int FindSelectable(int start, bool forward) const;
  // Gives every row from `from` on its position as index.
  void Reindex(int from);
  void UpdateColumns();
  // Puts a header from the layout in place of the current one.
  bool ReplaceHeader(CControlUI* header);
  // Stores one field of the rows' look, then repaints the list or, for what
  // changes the rows' size, lays it out again.
  enum class LookChange { kRepaint, kRelayout };
  template <typename Field, typename Value>
  void SetLook(Field TListInfoUI::*field, Value value, LookChange change);

  CListBodyUI* m_list;
  CListHeaderUI* m_header;
  TListInfoUI m_ListInfo;
  int m_curSel = -1;
  int m_expandedItem = -1;
};

}  // namespace zt
