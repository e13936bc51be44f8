#include "shell/window.h"

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "db/database.h"
#include "lib/json_depth.h"
#include "lib/settings.h"
#include "lib/task_runtime.h"
#include "lib/text_format.h"
#include "shell/gpu_drawing.h"
#include "shell/local_server.h"

namespace {

// One owner for a GObject reference.
template <typename T>
class GObjectRef {
 public:
  explicit GObjectRef(T* p = nullptr) : p_(p) {}
  ~GObjectRef() {
    if (p_) g_object_unref(p_);
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  T* get() const { return p_; }

 private:
  T* p_;
};

// One owner for a pending script-message reply; it must be answered and
// released on the UI thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const std::string& text) {
    JSCValue* v = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, v);
    g_object_unref(v);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Everything the running window needs; lives on run_app's stack for the
// whole event loop.
struct Shell {
  GtkApplication* application = nullptr;
  AppBuilder builder;
  AppContext context;
  AppHandle app;
  std::unique_ptr<LocalServer> server;
  const WindowConfig* window_config = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string pages_origin;  // scheme, host and port of the pages
  // The setup hook runs on a thread of its own; until it has finished,
  // bridge calls wait here (touched on the UI thread only).
  std::thread setup_thread;
  bool setup_done = false;
  std::vector<CommandCall> waiting_calls;
  std::string setup_error;
  std::string start_error;  // the window could not be opened
  // When the web process ended lately, for telling a crash from a loop.
  std::vector<gint64> crashes;
};

gboolean invoke_on_ui(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  return G_SOURCE_REMOVE;
}

void delete_fn(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::string json_bool(bool b) { return b ? "true" : "false"; }

// The window operations of the core modules that the grant lets the pages
// read. Those that exist only on other platforms (menus, tray) are not
// offered here.
bool handle_core(Shell& shell, const std::string& module, ModuleCall& call) {
  const std::string& op = call.operation;
  GtkWindow* w = GTK_WINDOW(shell.window);
  if (module == "app") {
    if (op == "name")
      return call.reply.resolve(nlohmann::json(shell.context.product_name).dump()), true;
    if (op == "version")
      return call.reply.resolve(nlohmann::json(shell.context.version).dump()), true;
    if (op == "identifier")
      return call.reply.resolve(nlohmann::json(shell.context.identifier).dump()), true;
    return false;
  }
  if (module == "window") {
    if (op == "title")
      return call.reply.resolve(nlohmann::json(gtk_window_get_title(w)).dump()), true;
    if (op == "is_maximized")
      return call.reply.resolve(json_bool(gtk_window_is_maximized(w))), true;
    if (op == "is_decorated")
      return call.reply.resolve(json_bool(gtk_window_get_decorated(w))), true;
    if (op == "is_resizable")
      return call.reply.resolve(json_bool(gtk_window_get_resizable(w))), true;
    if (op == "inner_size") {
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      return call.reply.resolve(nlohmann::json{{"width", width}, {"height", height}}.dump()), true;
    }
    return false;
  }
  return false;
}

void route(Shell& shell, CommandCall& call);

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));

  CommandCall call;
  call.reply = ReplyChannel([pending](bool resolved, std::string json) {
    std::string text =
        resolved ? "{\"ok\":true,\"value\":" + json + "}" : "{\"ok\":false,\"error\":" + json + "}";
    // Asynchronous commands answer from a worker thread.
    run_on_ui_thread([pending, text] { pending->answer(text); });
  });

  // A site the view was navigated to must not reach the shop's data.
  const char* page = webkit_web_view_get_uri(shell.view);
  if (page == nullptr || !url_on_origin(page, shell.pages_origin)) {
    call.reply.reject_text(kForeignPageRefusal);
    return TRUE;
  }
  nlohmann::json message;
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    // The parser recurses: a deeply nested message would exhaust the stack.
    if (json_nesting_exceeds(s)) {
      g_free(s);
      call.reply.reject_text("the message is nested deeper than 512 levels");
      return TRUE;
    }
    message = nlohmann::json::parse(s, nullptr, false);
    g_free(s);
  }
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    call.reply.reject_text("invalid message on the command bridge");
    return TRUE;
  }
  call.name = message["cmd"].get<std::string>();
  if (message.contains("bytes"))
    call.args = std::nullopt;  // a raw-bytes payload: no keyed argument can be read
  else
    call.args = message.contains("args") ? message["args"] : nlohmann::json::object();

  if (!shell.setup_done)
    shell.waiting_calls.push_back(std::move(call));
  else
    route(shell, call);
  return TRUE;
}

void route(Shell& shell, CommandCall& call) {
  route_bridge_call(shell.builder, shell.context, shell.app, shell.window_config->label, call,
                    [&shell](const std::string& module, ModuleCall& mc) {
                      return handle_core(shell, module, mc);
                    });
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell.context.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(shell.context.semver.major),
                                      static_cast<guint64>(shell.context.semver.minor),
                                      static_cast<guint64>(shell.context.semver.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// window.print(): WebKit's own handler then runs GTK's print dialog, modal
// on the window. The pages lay a contract out on a whole A4 sheet with its
// own margins ("@page { margin: 0 }"), which WebKitGTK does not read; the
// paper offered first is therefore A4 without margins, else GTK's default
// margins would come on top of the contract's.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  GObjectRef<GtkPageSetup> page(gtk_page_setup_new());
  gtk_page_setup_set_paper_size(page.get(), a4);
  gtk_page_setup_set_orientation(page.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(page.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page.get(), 0, GTK_UNIT_MM);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(operation, page.get());
  return FALSE;
}

void on_view_close(WebKitWebView*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_widget_destroy(shell.window);
}

void on_window_destroy(GtkWidget*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  shell.window = nullptr;
  g_application_quit(G_APPLICATION(shell.application));
}

// A message over the window (or alone, before it exists) with one button.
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

// The web process has ended (a crash, or the system ended it): the view
// would keep its last frame and take no clicks. The pages are loaded
// again; the signed-in user comes back from their local storage, which the
// web process does not hold. Three ends within a minute are a loop that a
// reload would only repeat: then a message says so instead.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                               gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  constexpr gint64 kWindow = 60 * G_USEC_PER_SEC;
  constexpr size_t kLoop = 3;
  gint64 now = g_get_monotonic_time();
  std::erase_if(shell.crashes, [now](gint64 at) { return now - at > kWindow; });
  shell.crashes.push_back(now);
  if (shell.crashes.size() < kLoop) {
    webkit_web_view_load_uri(view, (shell.pages_origin + shell.window_config->url).c_str());
    return;
  }
  shell.crashes.clear();
  show_message(shell.window, shell.context.product_name,
               "Sahifalar bir daqiqa ichida uch marta to'xtab qoldi.",
               "Ma'lumotlaringiz saqlangan. Xabar yopilgach, sahifalar yana bir bor yuklanadi; "
               "bu takrorlansa, dasturni yopib qayta ishga tushiring.");
  if (shell.window != nullptr)
    webkit_web_view_load_uri(view, (shell.pages_origin + shell.window_config->url).c_str());
}

// On the UI thread, once the setup hook has returned: the calls that came
// in meanwhile go on, or, when it failed, the loop ends.
void setup_finished(Shell& shell, CommandResult<void> result) {
  shell.setup_done = true;
  if (!result) {
    shell.setup_error = result.error();
    for (CommandCall& call : shell.waiting_calls) call.reply.reject_text(result.error());
    shell.waiting_calls.clear();
    g_application_quit(G_APPLICATION(shell.application));
    return;
  }
  std::vector<CommandCall> calls = std::move(shell.waiting_calls);
  shell.waiting_calls.clear();
  for (CommandCall& call : calls) route(shell, call);
}

// The setup hook (the password hash, the database) runs once, after the
// window exists and before any command, on a thread of its own: WebKit
// holds the page's first response until the UI thread is free, so the
// page loads meanwhile. The command service waits for set_ready(), the
// bridge for setup_finished().
void start_setup(Shell& shell) {
  shell.setup_thread = std::thread([&shell] {
    auto r = shell.builder.setup(shell.app);
    if (r)
      shell.server->set_ready();
    else
      shell.server->abandon(r.error());
    run_on_ui_thread([&shell, r] { setup_finished(shell, r); });
  });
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

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height));
  int stride = gdk_pixbuf_get_rowstride(p);
  guchar* px = gdk_pixbuf_get_pixels(p);
  for (uint32_t y = 0; y < icon.height; ++y)
    std::memcpy(px + y * stride, &icon.rgba[y * icon.width * 4], icon.width * 4);
  return p;
}

}  // namespace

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
      fixed ? text::format("127.0.0.1:{} porti boshqa dastur tomonidan band qilingan.", *fixed)
            : std::string("Mahalliy xizmat uchun bo'sh port topilmadi.");
  show_message(nullptr, shell.context.product_name, "Dastur ishga tushmadi. " + text,
               bound.error());
  return bound;
}

// The first activation: binds the port, creates window "main", serves the
// pages and starts the setup hook.
CommandResult<void> open_window(Shell& shell) {
  const WindowConfig& wc = *shell.window_config;
  std::string identifier = shell.context.identifier;
  shell.app = std::make_shared<App>([identifier] { return user_app_data_dir(identifier); },
                                    std::make_shared<TaskRuntime>(4));

  shell.server =
      std::make_unique<LocalServer>(shell.context.pages, shell.app, shell.builder.command_handler);
  if (auto bound = bind_port(shell); !bound) return fail(bound.error());
  bool automation = [] {
    const char* v = std::getenv(kAutomationEnv);
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();

  // The default context, as a plain WebKitGTK program uses it.
  GObjectRef<WebKitWebContext> web_context(
      WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_context_get_default())));
  // The shop's language, not the process locale ("C" on many desktops): date
  // fields read day/month and the pages' navigator.language is Uzbek.
  const gchar* const languages[] = {"uz-UZ", "uz", nullptr};
  webkit_web_context_set_preferred_languages(web_context.get(), languages);
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    g_signal_connect(web_context.get(), "automation-started", G_CALLBACK(on_automation_started),
                     &shell);
  }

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
  g_signal_connect(content.get(), "script-message-with-reply-received::brovan",
                   G_CALLBACK(on_script_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "brovan",
                                                                         nullptr);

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
  g_signal_connect(shell.view, "print", G_CALLBACK(on_print), nullptr);

  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   &shell);

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_application_add_window(shell.application, GTK_WINDOW(shell.window));
  GtkWindow* w = GTK_WINDOW(shell.window);
  gtk_window_set_title(w, wc.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(wc.width), static_cast<int>(wc.height));
  gtk_window_set_resizable(w, wc.resizable);
  gtk_window_set_decorated(w, wc.decorated);
  gtk_window_set_deletable(w, wc.closable);
  gtk_window_set_accept_focus(w, wc.focusable);
  gtk_window_set_focus_on_map(w, wc.focus);
  {
    GObjectRef<GdkPixbuf> icon(icon_pixbuf(shell.context.default_window_icon));
    gtk_window_set_icon(w, icon.get());
  }
  if (wc.maximized) gtk_window_maximize(w);
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroy), &shell);
  if (wc.visible) gtk_widget_show_all(shell.window);

  if (auto started = shell.server->start(); !started) return fail(started.error());
  webkit_web_view_load_uri(shell.view, (shell.pages_origin + wc.url).c_str());
  start_setup(shell);
  return {};
}

// Every start of this account's application activates the first one: the
// first activation opens the window, each later one brings it forward (a
// minimised window is restored).
void on_activate(GApplication* application, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.window != nullptr) {
    gtk_window_present(GTK_WINDOW(shell.window));
    return;
  }
  if (shell.server) return;  // opened once already, and closing
  if (auto opened = open_window(shell); !opened) {
    shell.start_error = opened.error();
    g_application_quit(application);
  }
}

// The application registered under its id on the session bus, so that a
// second start by the same account finds the first. Without a session bus
// every start is on its own.
GtkApplication* new_application(const std::string& identifier) {
  GtkApplication* application =
      gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (g_application_register(G_APPLICATION(application), nullptr, &error)) return application;
  g_error_free(error);
  g_object_unref(application);
  application = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  if (!g_application_register(G_APPLICATION(application), nullptr, nullptr)) {
    g_object_unref(application);
    return nullptr;
  }
  return application;
}

}  // namespace

CommandResult<void> run_app(AppBuilder builder, AppContext context) {
  if (context.windows.empty()) return fail("the application context has no window");
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open display");

  Shell shell;
  shell.builder = std::move(builder);
  shell.context = std::move(context);
  shell.window_config = &shell.context.windows.front();
  shell.application = new_application(shell.context.identifier);
  if (shell.application == nullptr) return fail("cannot register the application");

  if (g_application_get_is_remote(G_APPLICATION(shell.application))) {
    // This account's application is already running: it comes forward and
    // this start ends.
    g_application_run(G_APPLICATION(shell.application), 0, nullptr);
    g_object_unref(shell.application);
    return {};
  }
  g_signal_connect(shell.application, "activate", G_CALLBACK(on_activate), &shell);
  g_application_run(G_APPLICATION(shell.application), 0, nullptr);

  if (shell.server) shell.server->stop();
  if (shell.setup_thread.joinable()) shell.setup_thread.join();
  if (shell.window) gtk_widget_destroy(shell.window);
  g_object_unref(shell.application);
  if (!shell.start_error.empty()) return fail(shell.start_error);
  if (!shell.setup_error.empty()) return fail(shell.setup_error);
  return {};
}
