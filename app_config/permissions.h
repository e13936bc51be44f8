// The permissions of the pages: which shell module operations window "main"
// may call through the bridge. The definitions are data; the grant is
// resolved from them once, when the application context is built.
#ifndef BROVAN_APP_CONFIG_PERMISSIONS_H_
#define BROVAN_APP_CONFIG_PERMISSIONS_H_

#include <string>
#include <string_view>
#include <vector>

// One named permission of a module: the operations it allows (an empty
// list allows nothing, e.g. a permission that only carries a scope).
struct PermissionDef {
  std::string module;  // "app", "opener", "updater", ...
  std::string name;    // "default", "allow-open-url", ...
  std::vector<std::string> operations;
  std::vector<std::string> includes;  // other permissions or sets, "module:name" or "core:..."
};

// The resolved grant of one window pattern.
struct ResolvedGrant {
  std::string window;                   // window label pattern
  std::vector<std::string> operations;  // "plugin:<module>|<operation>", sorted
};

struct Permissions {
  std::vector<PermissionDef> definitions;
  std::vector<std::string> granted_sets;  // for window "main"
  ResolvedGrant grant;
  std::vector<std::string> opener_scope;  // address patterns, '*' matches anything
};

// The definitions, the grant of "core:default" and "opener:default" to
// window "main", resolved, and the opener's scope.
Permissions build_permissions();

// Whether `window` may call the module operation `name` ("plugin:m|op").
bool operation_allowed(const Permissions& p, std::string_view window, std::string_view name);

// Whether `url` matches one of the opener's scope patterns.
bool opener_url_allowed(const Permissions& p, std::string_view url);

// Glob match where '*' stands for any run of characters (also none, '/'
// and '.' included) and every other character for itself. A pattern or text
// with a NUL byte in it matches nothing.
bool glob_match(std::string_view pattern, std::string_view text);

#endif  // BROVAN_APP_CONFIG_PERMISSIONS_H_
