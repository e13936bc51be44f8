// The pages' window.alert, confirm and prompt (and a leave-page question)
// as the application's own GTK dialog, modal on the window: titled as the
// window, the page's text, buttons in Uzbek. WebKit's own box would be
// titled "JavaScript - <origin>" with English buttons. The pages use their
// own dialogs; this covers any call that still reaches the view.
#ifndef BROVAN_SHELL_SCRIPT_DIALOGS_H_
#define BROVAN_SHELL_SCRIPT_DIALOGS_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Answers every script dialog of `view` with a dialog over `window`. The
// dialog does not block the main loop: the page waits for its answer.
void answer_script_dialogs(WebKitWebView* view, GtkWindow* window);

#endif  // BROVAN_SHELL_SCRIPT_DIALOGS_H_
