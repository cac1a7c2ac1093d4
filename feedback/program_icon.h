// The program icon of the feedback dialog: a closed envelope, drawn in code
// so that the program needs no icon theme and no files beside it. The icon
// is square; callers own the returned pixbuf.
#ifndef ZT_FEEDBACK_PROGRAM_ICON_H_
#define ZT_FEEDBACK_PROGRAM_ICON_H_

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace zt {

// A new pixbuf of `size` x `size` pixels with an alpha channel.
GdkPixbuf* CreateProgramIcon(int size);

}  // namespace zt

#endif  // ZT_FEEDBACK_PROGRAM_ICON_H_
