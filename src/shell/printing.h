// window.print(): WebKit's own handler runs GTK's print dialog, modal on
// the window. The pages lay a contract out on a whole A4 sheet with its own
// margins ("@page { margin: 0 }"), which WebKitGTK does not read; the paper
// offered first is therefore A4 without margins, else GTK's default
// margins would come on top of the contract's.
#ifndef BROVAN_SHELL_PRINTING_H_
#define BROVAN_SHELL_PRINTING_H_

#include <webkit2/webkit2.h>

void offer_a4_without_margins(WebKitWebView* view);

#endif  // BROVAN_SHELL_PRINTING_H_
