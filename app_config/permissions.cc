#include "app_config/permissions.h"

#include <fnmatch.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace {

PermissionDef def(std::string module, std::string name, std::vector<std::string> ops,
                  std::vector<std::string> includes = {}) {
  return PermissionDef{std::move(module), std::move(name), std::move(ops), std::move(includes)};
}

// The default set of each core module: exactly the operations the pages may
// use. Nothing here changes windows or web views.
//
// Why the grant holds 94 operations when the shell answers 8 (app name,
// version and identifier; window title, is_maximized, is_decorated,
// is_resizable and inner_size: src/shell/core_modules.cc) and the opener's
// open_url: the grant is the one the pages are written against, kept whole rather than cut
// to what this shell implements. A granted operation this shell lacks is
// answered "... is not available in this shell", one outside the grant
// "... not allowed on window": a page learns that the shell lacks an
// operation, not that it is forbidden, and this table stays the one record of
// what the pages may call.
std::vector<PermissionDef> core_definitions() {
  return {
      def("app", "default",
          {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
           "supports_multiple_windows", "version", "shell_version"}),
      def("event", "default", {"emit", "emit_to", "listen", "unlisten"}),
      def("image", "default", {"from_bytes", "from_path", "new", "rgba", "size"}),
      def("menu", "default",
          {"append",
           "create_default",
           "get",
           "insert",
           "is_checked",
           "is_enabled",
           "items",
           "new",
           "popup",
           "prepend",
           "remove",
           "remove_at",
           "set_accelerator",
           "set_as_app_menu",
           "set_as_help_menu_for_nsapp",
           "set_as_window_menu",
           "set_as_windows_menu_for_nsapp",
           "set_checked",
           "set_enabled",
           "set_icon",
           "set_text",
           "text"}),
      def("path", "default",
          {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
           "resolve_directory"}),
      def("resources", "default", {"close"}),
      def("tray", "default",
          {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
           "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
           "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}),
      def("webview", "default",
          {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}),
      def("window", "default", {"activity_name",
                                "available_monitors",
                                "current_monitor",
                                "cursor_position",
                                "get_all_windows",
                                "inner_position",
                                "inner_size",
                                "internal_toggle_maximize",
                                "is_always_on_top",
                                "is_closable",
                                "is_decorated",
                                "is_enabled",
                                "is_focused",
                                "is_fullscreen",
                                "is_maximizable",
                                "is_maximized",
                                "is_minimizable",
                                "is_minimized",
                                "is_resizable",
                                "is_visible",
                                "monitor_from_point",
                                "outer_position",
                                "outer_size",
                                "primary_monitor",
                                "scale_factor",
                                "scene_identifier",
                                "theme",
                                "title"}),
      // "core:default" is the union of the nine module sets, in this order.
      def("core", "default", {},
          {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
           "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
           "core:tray:default"}),
  };
}

std::vector<PermissionDef> module_definitions() {
  return {
      def("opener", "allow-open-url", {"open_url"}),
      def("opener", "allow-reveal-item-in-dir", {"reveal_item_in_dir"}),
      def("opener", "allow-default-urls", {}),  // carries the scope only
      def("opener", "default", {},
          {"opener:allow-open-url", "opener:allow-reveal-item-in-dir",
           "opener:allow-default-urls"}),
      // Defined, but nothing grants them: the pages may never drive updates.
      def("updater", "allow-check", {"check"}),
      def("updater", "allow-download", {"download"}),
      def("updater", "allow-install", {"install"}),
      def("updater", "allow-download-and-install", {"download_and_install"}),
      def("updater", "default", {},
          {"updater:allow-check", "updater:allow-download", "updater:allow-install",
           "updater:allow-download-and-install"}),
  };
}

// "core:window:default" names module "window"; "core:default" the core
// set itself; "opener:allow-open-url" a module permission.
std::pair<std::string, std::string> split_id(const std::string& id) {
  if (id.rfind("core:", 0) == 0) {
    std::string rest = id.substr(5);
    size_t colon = rest.find(':');
    if (colon == std::string::npos) return {"core", rest};
    return {rest.substr(0, colon), rest.substr(colon + 1)};
  }
  size_t colon = id.find(':');
  return {id.substr(0, colon), colon == std::string::npos ? "" : id.substr(colon + 1)};
}

}  // namespace

Permissions build_permissions() {
  Permissions p;
  p.definitions = core_definitions();
  for (auto& d : module_definitions()) p.definitions.push_back(std::move(d));
  p.granted_sets = {"core:default", "opener:default"};
  p.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};

  std::set<std::string> ops;
  std::function<void(const std::string&)> expand = [&](const std::string& id) {
    auto [module, name] = split_id(id);
    for (const PermissionDef& d : p.definitions) {
      if (d.module != module || d.name != name) continue;
      for (const std::string& op : d.operations) ops.insert("plugin:" + module + "|" + op);
      for (const std::string& inc : d.includes) expand(inc);
    }
  };
  for (const std::string& set : p.granted_sets) expand(set);
  p.grant.window = "main";
  p.grant.operations.assign(ops.begin(), ops.end());
  return p;
}

bool operation_allowed(const Permissions& p, std::string_view window, std::string_view name) {
  if (!glob_match(p.grant.window, window)) return false;
  return std::binary_search(p.grant.operations.begin(), p.grant.operations.end(), name);
}

bool opener_url_allowed(const Permissions& p, std::string_view url) {
  for (const std::string& pattern : p.opener_scope)
    if (glob_match(pattern, url)) return true;
  return false;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // fnmatch(3) reads NUL-terminated strings, so a text or pattern with a NUL
  // byte in it would be matched on its front part only: refused instead.
  if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos)
    return false;
  // Only '*' is special here: fnmatch's '?', '[' and '\\' are escaped to
  // stand for themselves. Without flags '*' also spans '/' and a leading '.'.
  std::string escaped;
  escaped.reserve(pattern.size());
  for (char c : pattern) {
    if (c == '?' || c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return fnmatch(escaped.c_str(), std::string(text).c_str(), 0) == 0;
}
