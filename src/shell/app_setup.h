// The setup hook (the password hash, the database) runs once, after the
// window exists and before any command, on a thread of its own: WebKit
// holds the page's first response until the UI thread is free, so the page
// loads meanwhile. The command service waits for it, and so do the
// bridge's calls.
#ifndef BROVAN_SHELL_APP_SETUP_H_
#define BROVAN_SHELL_APP_SETUP_H_

#include "shell/shell_state.h"

// Starts the hook on shell.setup_thread; when it has returned, the calls
// that came meanwhile go on, or, when it failed, the event loop ends.
void start_setup(Shell& shell);

#endif  // BROVAN_SHELL_APP_SETUP_H_
