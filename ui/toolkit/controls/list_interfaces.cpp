/*
 * Finds the row interface of a control and translates attribute strings into the look that rows
 * share. The setter writes straight into the given structure and does not repaint or lay out,
 * which stays with the caller.
 */
#include "ui/toolkit/controls/list_interfaces.h"

#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/render_engine.h"

namespace zt {

IListItemUI* AsListItem(CControlUI* control) {
  // GetInterface returns a void pointer, so the cast is valid only if the control returned an
  // IListItemUI pointer. CListRowUI converts to that type first, because its interface part does
  // not start at the same address as the control part.
  return control != nullptr ? static_cast<IListItemUI*>(control->GetInterface("ListItem"))
                            : nullptr;
}

bool SetListInfoAttribute(TListInfoUI& info, std::string_view name, std::string_view value) {
  if (name == "itemfont") {
    info.nFont = ParseInt(value);
  } else if (name == "itemalign") {
    // Clearing all three flags makes the new value replace the old one. Any value other than
    // "center" or "right" leaves them cleared, which is the left alignment.
    info.uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (value == "center") info.uTextStyle |= DT_CENTER;
    if (value == "right") info.uTextStyle |= DT_RIGHT;
  } else if (name == "itemvalign") {
    // As above, but for the vertical flags: values not tested here mean top.
    info.uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    if (value == "center" || value == "vcenter") info.uTextStyle |= DT_VCENTER;
    if (value == "bottom") info.uTextStyle |= DT_BOTTOM;
  } else if (name == "itemendellipsis") {
    if (ParseBool(value)) {
      info.uTextStyle |= DT_END_ELLIPSIS;
    } else {
      info.uTextStyle &= ~DT_END_ELLIPSIS;
    }
  } else if (name == "itemtextpadding") {
    info.rcTextPadding = ParseRect(value);
  } else if (name == "itemtextcolor") {
    info.dwTextColor = ParseColor(value);
  } else if (name == "itembkcolor") {
    info.dwBkColor = ParseColor(value);
  } else if (name == "itembkimage") {
    info.sBkImage = value;
  } else if (name == "itemselectedtextcolor") {
    info.dwSelectedTextColor = ParseColor(value);
  } else if (name == "itemselectedbkcolor") {
    info.dwSelectedBkColor = ParseColor(value);
  } else if (name == "itemselectedimage") {
    info.sSelectedImage = value;
  } else if (name == "itemhottextcolor") {
    info.dwHotTextColor = ParseColor(value);
  } else if (name == "itemhotbkcolor") {
    info.dwHotBkColor = ParseColor(value);
  } else if (name == "itemhotimage") {
    info.sHotImage = value;
  } else if (name == "itemdisabledtextcolor") {
    info.dwDisabledTextColor = ParseColor(value);
  } else if (name == "itemdisabledbkcolor") {
    info.dwDisabledBkColor = ParseColor(value);
  } else if (name == "itemdisabledimage") {
    info.sDisabledImage = value;
  } else if (name == "itemlinecolor") {
    info.dwLineColor = ParseColor(value);
  } else if (name == "itemshowhtml") {
    info.bShowHtml = ParseBool(value);
  } else if (name == "multiexpanding") {
    info.bMultiExpandable = ParseBool(value);
  } else {
    // Nothing has been changed at this point, so the caller can try the name as an attribute of
    // another kind.
    return false;
  }
  return true;
}

}  // namespace zt
