/* ui_bench_gtk_peer: the peer of ui_bench, a plain GTK 3 window of the same
 * size with a list of the same rows, measured the same way.
 *
 *   ui_bench_gtk_peer first-frame   from main() to the first frame drawn
 *   ui_bench_gtk_peer idle [S]      CPU time while idle for S seconds, peak RSS
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* The monotonic clock is unaffected by changes to the system time. Its zero point is arbitrary, so
   only differences between two calls mean anything. */
static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

/* Adds user and system time over all threads of the process, so threads started by the toolkit
   count too. */
static double cpu_seconds(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

static double start;

static gboolean after_first_draw(gpointer data) {
  (void)data;
  printf("first_frame %.2f ms\n", now_ms() - start);
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

/* A connected handler runs before the window's own drawing, so the time is not taken here. The
   idle callback runs at a lower priority than GTK's redraw and so reports once the frame is done.
   Returning FALSE lets the normal drawing go on. */
static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  (void)widget;
  (void)cr;
  (void)data;
  static int seen = 0;
  /* Later draws only raise the counter, so one result is printed. */
  if (!seen++) g_idle_add(after_first_draw, NULL);
  return FALSE;
}

static gboolean end_idle(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

static GtkWidget* make_window(void) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 930, 650);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkListStore* store = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  for (int i = 0; i < 46; ++i) {
    GtkTreeIter it;
    gtk_list_store_append(store, &it);
    /* Rows 0, 5, ... 45 get the disk text, 10 of the 46. The -1 ends the column and value pairs. */
    gtk_list_store_set(store, &it, 0, i % 5 == 0 ? "Disk 1 (MBR)" : "C: SYSTEM", 1, "40.00 GB", 2,
                       "Primary", -1);
  }
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  const char* titles[3] = {"Partition", "Capacity", "Type"};
  for (int c = 0; c < 3; ++c) {
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes(
                                    titles[c], gtk_cell_renderer_text_new(), "text", c, NULL));
  }
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* scroll = gtk_scrolled_window_new(NULL, NULL);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  /* Only the list expands, so it takes the height the other widgets leave over. */
  gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_progress_bar_new(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("OK"), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  return window;
}

int main(int argc, char** argv) {
  /* Taken before gtk_init so that the toolkit's own start-up counts towards the first frame. */
  start = now_ms();
  const char* mode = argc > 1 ? argv[1] : "";
  gtk_init(NULL, NULL);
  GtkWidget* window = make_window();
  if (strcmp(mode, "first-frame") == 0) {
    /* Connected before the window is shown, so the first draw cannot be missed. */
    g_signal_connect(window, "draw", G_CALLBACK(on_draw), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
  }
  if (strcmp(mode, "idle") == 0) {
    /* A missing, non-numeric, zero or negative S falls back to 5 seconds. */
    const int seconds = argc > 2 && atoi(argv[2]) > 0 ? atoi(argv[2]) : 5;
    /* Showing the window and draining its pending events before the first readings keeps that work
       out of the idle figure. */
    gtk_widget_show_all(window);
    while (gtk_events_pending()) gtk_main_iteration();
    g_timeout_add_seconds(seconds, end_idle, NULL);
    const double cpu0 = cpu_seconds();
    const double t0 = now_ms();
    gtk_main();
    /* The timer may fire somewhat late, so the share uses the measured time: 0.01 s of CPU in 5 s
       prints 0.200 %. */
    const double wall = (now_ms() - t0) / 1000.0;
    const double cpu = cpu_seconds() - cpu0;
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    printf("idle_cpu %.3f %% (%.4f s CPU in %.2f s)\n", 100.0 * cpu / wall, cpu, wall);
    /* Linux gives ru_maxrss in KiB. The peak covers the whole run, start-up included. */
    printf("peak_rss %.1f MB\n", u.ru_maxrss / 1024.0);
    return 0;
  }
  fprintf(stderr, "usage: %s first-frame | idle [S]\n", argv[0]);
  return 2;
}
