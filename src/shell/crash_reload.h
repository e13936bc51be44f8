// When the web process ends (a crash, or the system ended it) the view
// would keep its last frame and take no clicks: the pages are loaded
// again; the signed-in user comes back from their local storage, which the
// web process does not hold. Three ends within a minute are a loop that a
// reload would only repeat: then a message says so instead.
#ifndef BROVAN_SHELL_CRASH_RELOAD_H_
#define BROVAN_SHELL_CRASH_RELOAD_H_

#include "shell/shell_state.h"

void reload_after_crashes(Shell& shell);

#endif  // BROVAN_SHELL_CRASH_RELOAD_H_
