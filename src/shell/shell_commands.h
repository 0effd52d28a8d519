#pragma once
// The window commands and the shell facilities ("shell.*") the UI calls through the bridge.
#include "core/ipc/dispatch.h"

namespace shell {

struct App;

void register_shell_commands(App& app, docs::Dispatcher& d);

// The core's commands and the shell's, into app.dispatcher.
void register_all_commands(App& app);

}  // namespace shell
