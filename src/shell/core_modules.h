// The window operations of the core modules that the grant lets the pages
// read. Those that exist only on other platforms (menus, tray) are not
// offered here.
#ifndef BROVAN_SHELL_CORE_MODULES_H_
#define BROVAN_SHELL_CORE_MODULES_H_

#include <string>

#include "shell/shell_state.h"

// Answers `call` of core module `module` ("app", "window"); false when it
// is none of its operations.
bool handle_core_module(Shell& shell, const std::string& module, ModuleCall& call);

#endif  // BROVAN_SHELL_CORE_MODULES_H_
