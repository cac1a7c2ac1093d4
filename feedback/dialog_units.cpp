#include "feedback/dialog_units.h"

#include <algorithm>

namespace zt {

DialogUnits DialogUnits::Measure(GtkWidget* widget) {
  // The average width is taken over both alphabets and rounded the way the
  // classic dialog manager does, (width / 26 + 1) / 2.
  PangoLayout* layout = gtk_widget_create_pango_layout(
      widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  // The fallback matches an 8 point dialog font at 96 dpi.
  const int baseX = width > 0 ? std::max(1, (width / 26 + 1) / 2) : 6;
  const int baseY = height > 0 ? height : 13;
  return DialogUnits(baseX, baseY);
}

}  // namespace zt
