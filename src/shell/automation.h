// WebKitWebDriver's way into the window, for the tests only: allowed when
// the environment sets kAutomationEnv (window.h) to 1.
#ifndef BROVAN_SHELL_AUTOMATION_H_
#define BROVAN_SHELL_AUTOMATION_H_

#include "shell/shell_state.h"

bool automation_requested();

// Lets an automation session drive `shell`'s view, named as the product.
void allow_automation(Shell& shell, WebKitWebContext* context);

#endif  // BROVAN_SHELL_AUTOMATION_H_
