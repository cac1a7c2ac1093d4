// Saving a picture of a window, for tests and for checking the layout by
// eye. Only active when ZT_FEEDBACK_SNAPSHOT_DIR names a directory: the
// window is then painted off screen once, after it is first shown, into
// DIR/NAME.png. Nothing happens when the variable is unset.
#ifndef ZT_FEEDBACK_WIDGET_SNAPSHOT_H_
#define ZT_FEEDBACK_WIDGET_SNAPSHOT_H_

#include <gtk/gtk.h>

namespace zt {

// Arranges for `window` to be saved as `name`.png after its first paint.
void SnapshotWhenShown(GtkWidget* window, const char* name);

}  // namespace zt

#endif  // ZT_FEEDBACK_WIDGET_SNAPSHOT_H_
