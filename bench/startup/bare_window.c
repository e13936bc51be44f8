/* The baseline of the start-up benchmark: the least a WebKitGTK program
 * does to show a page: one window, one web view, one load. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return 0;
}
