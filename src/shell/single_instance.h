// One running application per account: registered under its id on the
// session bus, so that a second start by the same account finds the first
// and brings its window forward. Without a session bus every start is on
// its own.
#ifndef BROVAN_SHELL_SINGLE_INSTANCE_H_
#define BROVAN_SHELL_SINGLE_INSTANCE_H_

#include <string>

#include "shell/gobject_ref.h"

// The registered application (remote when this account's first start
// holds the id), or none when it cannot be registered at all.
GObjectRef<GtkApplication> new_application(const std::string& identifier);

#endif  // BROVAN_SHELL_SINGLE_INSTANCE_H_
