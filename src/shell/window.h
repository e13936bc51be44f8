// Running the application: the GTK main loop, the one window "main" with
// its WebKitGTK view, the command bridge, the page server, and the one
// function that marshals work onto the UI thread.
#ifndef BROVAN_SHELL_WINDOW_H_
#define BROVAN_SHELL_WINDOW_H_

#include <functional>

#include "app_config/app_context.h"
#include "lib/command_result.h"
#include "shell/app_builder.h"

// Builds the application from `builder` and `context`, creates window
// "main", serves the pages on 127.0.0.1 at the port setting, runs the setup
// hook once (after the window exists, before any command) and runs the
// event loop on the calling thread until the window is closed. Fails when
// there is no display or the port cannot be bound.
CommandResult<void> run_app(AppBuilder builder, AppContext context);

// Runs `fn` on the UI thread: at once when called there, else queued to
// the main loop. The only way other threads touch GTK or WebKit.
void run_on_ui_thread(std::function<void()> fn);

// Set in the environment by tests only: lets WebKitWebDriver drive the
// window (never on in normal use).
inline constexpr const char* kAutomationEnv = "BROVAN_ALLOW_AUTOMATION";

#endif  // BROVAN_SHELL_WINDOW_H_
