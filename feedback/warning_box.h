// A small modal warning message: the warning sign, one line of text and an
// OK button, centred on the screen and owned by no window (the dialog that
// caused it is already hidden when it appears).
#ifndef ZT_FEEDBACK_WARNING_BOX_H_
#define ZT_FEEDBACK_WARNING_BOX_H_

#include <gtk/gtk.h>

namespace zt {

// Shows the message and returns when the user has closed it. `windowIcon`
// may be null.
void ShowWarningBox(const char* caption, const char* text, GdkPixbuf* windowIcon);

}  // namespace zt

#endif  // ZT_FEEDBACK_WARNING_BOX_H_
