#include "shell/window.h"

#include <fmt/core.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "db/database.h"
#include "lib/settings.h"
#include "lib/startup_trace.h"
#include "lib/task_runtime.h"
#include "shell/account_port.h"
#include "shell/app_setup.h"
#include "shell/automation.h"
#include "shell/bridge.h"
#include "shell/crash_reload.h"
#include "shell/gpu_drawing.h"
#include "shell/local_server.h"
#include "shell/printing.h"
#include "shell/script_dialogs.h"
#include "shell/shell_state.h"
#include "shell/single_instance.h"

namespace {

gboolean invoke_on_ui(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  return G_SOURCE_REMOVE;
}

void delete_fn(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void on_view_close(WebKitWebView*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (GtkWidget* w = shell.window.get()) gtk_widget_destroy(w);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) trace_startup("page-committed");
  if (event == WEBKIT_LOAD_FINISHED) trace_startup("page-loaded");
}

void on_window_destroy(GtkWidget*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  shell.window.forget();
  g_application_quit(G_APPLICATION(shell.application.get()));
}

// "http://127.0.0.1:3000" -> "http://127.0.0.1".
std::string pattern_without_port(const std::string& origin) {
  size_t host = origin.find("://");
  size_t colon = origin.rfind(':');
  if (host == std::string::npos || colon <= host + 2) return origin;
  return origin.substr(0, colon);
}

std::string pages_origin(const Shell& shell) {
#ifdef BROVAN_DEVELOPMENT_BUILD
  return shell.context.dev_url;
#else
  return shell.server->origin();
#endif
}

GObjectRef<GdkPixbuf> icon_pixbuf(const WindowIcon& icon) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height));
  int stride = gdk_pixbuf_get_rowstride(p);
  guchar* px = gdk_pixbuf_get_pixels(p);
  for (uint32_t y = 0; y < icon.height; ++y)
    std::memcpy(px + y * stride, &icon.rgba[y * icon.width * 4], icon.width * 4);
  return GObjectRef<GdkPixbuf>(p);
}

}  // namespace

void show_message(GtkWidget* parent, const std::string& title, const std::string& text,
                  const std::string& detail) {
  GtkWidget* dialog =
      gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (!detail.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void run_on_ui_thread(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, invoke_on_ui,
                             new std::function<void()>(std::move(fn)), delete_fn);
}

namespace {

// The port of this account's command service, or the reason there is none
// shown in a dialog: a windowed program's standard error is read by nobody.
CommandResult<void> bind_port(Shell& shell) {
  const Settings& config = settings();
  auto data_dir = user_app_data_dir(shell.context.identifier);
  std::filesystem::path port_file =
      (data_dir ? *data_dir : std::filesystem::path(".")) / "service-port";
  std::optional<int> fixed;
  if (config.command_service_port_fixed) fixed = config.command_service_port;
  auto bound = bind_account_port(*shell.server, port_file, fixed, config.command_service_port);
  if (bound) return {};
  std::string text =
      fixed ? fmt::format("127.0.0.1:{} porti boshqa dastur tomonidan band qilingan.", *fixed)
            : std::string("Mahalliy xizmat uchun bo'sh port topilmadi.");
  show_message(nullptr, shell.context.product_name, "Dastur ishga tushmadi. " + text,
               bound.error());
  return bound;
}

// The first activation: binds the port and serves the pages, creates
// window "main" and starts the setup hook, then starts the page loading
// before the window is dressed and shown, so that the web process, the
// database and the window come up side by side.
CommandResult<void> open_window(Shell& shell) {
  const WindowConfig& wc = *shell.window_config;
  std::string identifier = shell.context.identifier;
  shell.app = std::make_shared<App>([identifier] { return user_app_data_dir(identifier); },
                                    std::make_shared<TaskRuntime>(4));

  shell.server =
      std::make_unique<LocalServer>(shell.context.pages, shell.app, shell.builder.command_handler);
  if (auto bound = bind_port(shell); !bound) return fail(bound.error());
  // Listening before the view exists: a command that comes before the
  // database is ready waits for it.
  if (auto started = shell.server->start(); !started) return fail(started.error());
  trace_startup("server-listening");

  shell.window.own(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* w = GTK_WINDOW(shell.window.get());
  g_signal_connect(w, "destroy", G_CALLBACK(on_window_destroy), &shell);
  start_setup(shell);

  bool automation = automation_requested();
  // The default context, as a plain WebKitGTK program uses it.
  GObjectRef<WebKitWebContext> web_context(
      WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_context_get_default())));
  // The shop's language, not the process locale ("C" on many desktops): date
  // fields read day/month and the pages' navigator.language is Uzbek.
  const gchar* const languages[] = {"uz-UZ", "uz", nullptr};
  webkit_web_context_set_preferred_languages(web_context.get(), languages);
  if (automation) allow_automation(shell, web_context.get());

  GObjectRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  shell.pages_origin = pages_origin(shell);
  // The glue goes only into the application's own pages. WebKit's
  // patterns take no port; the bridge checks the whole origin itself.
  std::string own_pages = pattern_without_port(shell.pages_origin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  auto add_script = [&](const std::string& source) {
    WebKitUserScript* s =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content.get(), s);
    webkit_user_script_unref(s);
  };
  add_script(kBridgePageScript);
  for (const Plugin& p : shell.builder.plugins)
    if (!p.page_script.empty()) add_script(p.page_script);
  connect_bridge(shell, content.get());

  shell.view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  WebKitSettings* ws = webkit_web_view_get_settings(shell.view);
  webkit_settings_set_enable_developer_extras(ws, wc.devtools ? TRUE : FALSE);
  // Without a GPU, painting straight into the window is several times
  // faster than compositing on the software rasteriser.
  if (!has_gpu_render_node())
    webkit_settings_set_hardware_acceleration_policy(ws, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  offer_a4_without_margins(shell.view);
  reload_after_crashes(shell);
  trace_startup("view-created");
  webkit_web_view_load_uri(shell.view, (shell.pages_origin + wc.url).c_str());
  trace_startup("load-started");

  gtk_application_add_window(shell.application.get(), w);
  gtk_window_set_title(w, wc.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(wc.width), static_cast<int>(wc.height));
  gtk_window_set_resizable(w, wc.resizable);
  gtk_window_set_decorated(w, wc.decorated);
  gtk_window_set_deletable(w, wc.closable);
  gtk_window_set_accept_focus(w, wc.focusable);
  gtk_window_set_focus_on_map(w, wc.focus);
  gtk_window_set_icon(w, icon_pixbuf(shell.context.default_window_icon).get());
  if (wc.maximized) gtk_window_maximize(w);
  gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(shell.view));
  answer_script_dialogs(shell.view, w);
  if (wc.visible) gtk_widget_show_all(GTK_WIDGET(w));
  trace_startup("window-built");
  return {};
}

// Every start of this account's application activates the first one: the
// first activation opens the window, each later one brings it forward (a
// minimised window is restored).
void on_activate(GApplication* application, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  trace_startup("activated");
  if (shell.window.get() != nullptr) {
    gtk_window_present(GTK_WINDOW(shell.window.get()));
    return;
  }
  if (shell.server) return;  // opened once already, and closing
  if (auto opened = open_window(shell); !opened) {
    shell.start_error = opened.error();
    g_application_quit(application);
  }
}

}  // namespace

CommandResult<void> run_app(AppBuilder builder, AppContext context) {
  if (context.windows.empty()) return fail("the application context has no window");
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open display");
  trace_startup("gtk-ready");

  Shell shell;
  shell.builder = std::move(builder);
  shell.context = std::move(context);
  shell.window_config = &shell.context.windows.front();
  shell.application = new_application(shell.context.identifier);
  if (!shell.application) return fail("cannot register the application");
  GApplication* application = G_APPLICATION(shell.application.get());

  if (g_application_get_is_remote(application)) {
    // This account's application is already running: it comes forward and
    // this start ends.
    g_application_run(application, 0, nullptr);
    return {};
  }
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
  g_application_run(application, 0, nullptr);

  if (shell.server) shell.server->stop();
  if (shell.setup_thread.joinable()) shell.setup_thread.join();
  if (!shell.start_error.empty()) return fail(shell.start_error);
  if (!shell.setup_error.empty()) return fail(shell.setup_error);
  return {};
}
