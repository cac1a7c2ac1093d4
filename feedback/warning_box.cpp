/*
 * Builds a modal GTK dialog with an icon beside a label, and runs it in a nested main loop. The
 * box is created, shown and destroyed within one call. A snapshot must be arranged before the loop
 * starts, since it is taken while the loop runs.
 */
#include "feedback/warning_box.h"

#include "feedback/widget_snapshot.h"

namespace zt {

void ShowWarningBox(const char* caption, const char* text, GdkPixbuf* windowIcon) {
  GtkWidget* box = gtk_dialog_new_with_buttons(caption, nullptr, GTK_DIALOG_MODAL, "_OK",
                                               GTK_RESPONSE_OK, nullptr);
  gtk_widget_set_name(box, "feedback-warning");
  gtk_window_set_role(GTK_WINDOW(box), "feedback-warning");
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
  if (windowIcon != nullptr) gtk_window_set_icon(GTK_WINDOW(box), windowIcon);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  // Themes that ship only symbolic icons still get a warning sign.
  const char* iconNames[] = {"dialog-warning", "dialog-warning-symbolic", nullptr};
  GIcon* warningIcon = g_themed_icon_new_from_names(const_cast<char**>(iconNames), -1);
  GtkWidget* image = gtk_image_new_from_gicon(warningIcon, GTK_ICON_SIZE_DIALOG);
  // The image holds its own reference to the icon.
  g_object_unref(warningIcon);
  GtkWidget* label = gtk_label_new(text);
  gtk_widget_set_name(label, "message");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(box))), row, TRUE, TRUE, 0);
  // Only the row is shown here; gtk_dialog_run shows the dialog itself.
  gtk_widget_show_all(row);

  SnapshotWhenShown(box, "feedback-warning");
  gtk_dialog_run(GTK_DIALOG(box));
  // gtk_dialog_run leaves the dialog alive whichever way the user closes it.
  gtk_widget_destroy(box);
}

}  // namespace zt
