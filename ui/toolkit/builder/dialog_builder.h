// CDialogBuilder: builds a control tree from an XML layout. The root
// element "Window" sets the paint manager's window attributes (size,
// caption, sizebox, roundcorner, mininfo, maxinfo, bktrans, default colours)
// and holds Font and Default elements; its first control element becomes
// the root control. Each element tag names a control class ("VerticalLayout",
// "Button", ...); a tag the toolkit does not know is offered to the
// callback's CreateControl. Elements the builder cannot create are skipped
// with their subtree.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/core/control_ui.h"

namespace zt {

class CPaintManagerUI;

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // A control for a tag the toolkit does not know, or null.
  virtual CControlUI* CreateControl(const char* pstrClass) = 0;
};

class CDialogBuilder {
 public:
  // `xml` is either the layout text itself (when it starts with '<') or the
  // name of a layout resource (see CPaintManagerUI::LoadResource). `type`
  // is accepted for compatibility and unused. Returns the root control, or
  // null when the layout cannot be read or has no control.
  CControlUI* Create(std::string_view xml, std::string_view type = {},
                     IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                     CControlUI* parent = nullptr);
  // What went wrong in the last Create (empty after success).
  const std::string& GetLastErrorMessage() const { return m_error; }

 private:
  std::string m_error;
};

}  // namespace zt
