// What the running window holds, shared by the pieces of the shell that
// act on it: the bridge, the core modules, automation, the crash reload and
// the set-up. Lives on run_app's stack for the whole event loop.
#ifndef BROVAN_SHELL_SHELL_STATE_H_
#define BROVAN_SHELL_SHELL_STATE_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_config/app_context.h"
#include "shell/app_builder.h"
#include "shell/gobject_ref.h"
#include "shell/local_server.h"

struct Shell {
  AppBuilder builder;
  AppContext context;
  AppHandle app;
  std::unique_ptr<LocalServer> server;
  const WindowConfig* window_config = nullptr;
  WebKitWebView* view = nullptr;  // the window's, while it exists
  std::string pages_origin;       // scheme, host and port of the pages
  // The setup hook runs on a thread of its own; until it has finished,
  // bridge calls wait here (touched on the UI thread only).
  std::thread setup_thread;
  bool setup_done = false;
  std::vector<CommandCall> waiting_calls;
  std::string setup_error;
  std::string start_error;  // the window could not be opened
  // When the web process ended lately, for telling a crash from a loop.
  std::vector<gint64> crashes;
  // Last, so the window goes before the application that holds it.
  GObjectRef<GtkApplication> application;
  ToplevelWindow window;
};

// A message over the window (or alone, before it exists) with one button.
void show_message(GtkWidget* parent, const std::string& title, const std::string& text,
                  const std::string& detail);

#endif  // BROVAN_SHELL_SHELL_STATE_H_
