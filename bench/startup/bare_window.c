/* The baseline of the start-up benchmark: the least a WebKitGTK program
 * does to show a page: one window, one web view, one load. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

/* The same marks as brovantelsima's BROVAN_STARTUP_TRACE, for the bench's
 * phase table. */
static void mark(const char *phase) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  fprintf(stderr, "startup-trace %s %lld.%06ld\n", phase, (long long)now.tv_sec,
          now.tv_nsec / 1000);
}

static void on_destroy(GtkWidget *w, gpointer data) {
  (void)w;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char **argv) {
  if (argc != 2) {
    g_printerr("usage: bare_window <url>\n");
    return 2;
  }
  mark("main");
  gtk_init(&argc, &argv);
  mark("gtk-ready");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget *view = webkit_web_view_new();
  mark("view-created");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
  gtk_widget_show_all(window);
  mark("window-built");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  mark("load-started");
  gtk_main();
  return 0;
}
