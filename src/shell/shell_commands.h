#pragma once
// The window commands and the shell facilities ("shell.*") the UI calls through the bridge.
#include "core/dispatch.h"

namespace shell {

struct App;

void register_shell_commands(App& app, docs::Dispatcher& d);

}  // namespace shell
