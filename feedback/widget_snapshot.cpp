/*
 * Paints a window into a PNG file by way of two callbacks. The public function stores the target
 * path on the window and hooks its draw signal; the first draw removes the hook and queues an idle
 * callback, which reads the path back and paints. A main loop has to run for the picture to
 * appear.
 */
#include "feedback/widget_snapshot.h"

#include <cstdio>
#include <cstdlib>

namespace zt {
namespace {

constexpr const char* kPathKey = "zt-snapshot-path";

void SaveNow(GtkWidget* window, const char* path) {
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(surface, path) != CAIRO_STATUS_SUCCESS)
    std::fprintf(stderr, "feedback: could not write %s\n", path);
  cairo_surface_destroy(surface);
}

gboolean SaveOnIdle(gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  const auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(window), kPathKey));
  // A window hidden again before the idle callback runs is skipped.
  if (path != nullptr && gtk_widget_get_visible(window)) SaveNow(window, path);
  return G_SOURCE_REMOVE;
}

// Painting off screen from inside a draw handler would recurse, so the
// first draw only schedules the snapshot.
gboolean OnFirstDraw(GtkWidget* window, cairo_t*, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnFirstDraw), nullptr);
  // The extra reference keeps the window alive until the idle source is removed.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, SaveOnIdle, g_object_ref(window), g_object_unref);
  return FALSE;
}

}  // namespace

void SnapshotWhenShown(GtkWidget* window, const char* name) {
  const char* dir = std::getenv("ZT_FEEDBACK_SNAPSHOT_DIR");
  if (dir == nullptr || dir[0] == '\0') return;
  gchar* path = g_strdup_printf("%s/%s.png", dir, name);
  // The window owns the path from here and releases it with g_free.
  g_object_set_data_full(G_OBJECT(window), kPathKey, path, g_free);
  g_signal_connect_after(window, "draw", G_CALLBACK(OnFirstDraw), nullptr);
}

}  // namespace zt
