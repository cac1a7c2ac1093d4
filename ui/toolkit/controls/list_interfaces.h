// The contracts between a list (or a drop-down) and its rows. The owner keeps
// the selection and the look shared by all rows (TListInfoUI: columns, fonts,
// colours and images per row state); a row knows its index and owner, draws
// itself from the owner's look, and asks the owner to select it. Row indexes
// always equal the rows' positions in the owner's item list.
#pragma once

#include <string>

#include "ui/toolkit/core/control_ui.h"
#include "ui/toolkit/gfx/render_context.h"
#include "ui/toolkit/gfx/stock_colors.h"

namespace zt {

class CListHeaderUI;
class CContainerUI;

// The look of every row of one list, set by the list's "item..." attributes.
struct TListInfoUI {
  static constexpr int kMaxColumns = 32;
  int nColumns = 0;  // 0: a row has one column across its whole width
  RECT rcColumn[kMaxColumns];
  int nFont = -1;
  UINT uTextStyle = 0;  // DT_* flags
  RECT rcTextPadding;
  DWORD dwTextColor = stock_colors::kText;
  DWORD dwBkColor = 0;
  std::string sBkImage;
  DWORD dwSelectedTextColor = stock_colors::kText;
  DWORD dwSelectedBkColor = stock_colors::kRowSelectedBk;
  std::string sSelectedImage;
  DWORD dwHotTextColor = stock_colors::kText;
  DWORD dwHotBkColor = stock_colors::kRowHotBk;
  std::string sHotImage;
  DWORD dwDisabledTextColor = stock_colors::kRowDisabledText;
  DWORD dwDisabledBkColor = stock_colors::kRowDisabledBk;
  std::string sDisabledImage;
  DWORD dwLineColor = 0;
  bool bShowHtml = false;
  bool bMultiExpandable = false;
  // The height of one text line in nFont as the rows last measured it, so
  // that laying out thousands of rows measures it once; kept together with
  // the font and the manager it was measured for.
  int nRowTextHeight = 0;
  int nRowTextHeightFont = -1;
  const void* pRowTextHeightManager = nullptr;
};

// Sets one of the "item..." attributes of a TListInfoUI; false when `name`
// is not one of them.
bool SetListInfoAttribute(TListInfoUI& info, std::string_view name, std::string_view value);

// Whoever owns rows: a list or a drop-down.
class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  // Selects row `index` (-1 for none); false when there is no such row or
  // it cannot be selected. An unchanged selection returns true.
  virtual bool SelectItem(int index, bool bTakeFocus = false) = 0;
  // Events the rows do not use (keys, wheel) go to the owner.
  virtual void DoEvent(TEventUI& event) = 0;
};

// A list: an owner with a header and a scrolling body of rows.
class IListUI : public IListOwnerUI {
 public:
  virtual CListHeaderUI* GetHeader() const = 0;
  virtual CContainerUI* GetList() const = 0;
  virtual bool ExpandItem(int index, bool bExpand = true) = 0;
  virtual int GetExpandedItem() const = 0;
};

// A row.
class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool bSelect = true) = 0;
  virtual bool IsExpanded() const = 0;
  virtual bool Expand(bool bExpand = true) = 0;
  // Draws the row's text into rcItem with the owner's look.
  virtual void DrawItemText(CRenderContext& ctx, const RECT& rcItem) = 0;
};

// The list-item interface of `control` (its GetInterface("ListItem")); null
// for null and for a control that is not a list item.
IListItemUI* AsListItem(CControlUI* control);

}  // namespace zt
