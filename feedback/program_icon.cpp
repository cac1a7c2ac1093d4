/*
 * Draws a two-colour envelope on a cairo image surface and returns its pixels as a new pixbuf.
 */
#include "feedback/program_icon.h"

#include <cairo.h>
#include <gdk/gdk.h>

namespace zt {

GdkPixbuf* CreateProgramIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // Coordinates below lie in a 32-unit square: at size 64 the 1.5-unit line is 3 pixels wide.
  cairo_scale(cr, size / 32.0, size / 32.0);

  // Envelope body.
  cairo_rectangle(cr, 2.5, 7.5, 27, 18);
  cairo_set_source_rgb(cr, 0.98, 0.96, 0.86);
  // The path survives the fill, so the stroke outlines the same rectangle.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.25, 0.36, 0.62);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);

  // Flap and the lower folds.
  cairo_move_to(cr, 2.5, 7.5);
  cairo_line_to(cr, 16, 18);
  cairo_line_to(cr, 29.5, 7.5);
  cairo_move_to(cr, 2.5, 25.5);
  cairo_line_to(cr, 12.5, 15.5);
  cairo_move_to(cr, 29.5, 25.5);
  cairo_line_to(cr, 19.5, 15.5);
  cairo_stroke(cr);

  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return icon;
}

}  // namespace zt
