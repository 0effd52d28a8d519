#pragma once
// What the shell shares for the life of the process. Everything here is used on
// the GTK main thread only, except the emitter, the dispatcher and the asset scope.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/base/constants.h"
#include "core/commands.h"
#include "core/ipc/dispatch.h"
#include "shell/appearance.h"
#include "shell/bridge.h"
#include "shell/restart.h"
#include "shell/windows.h"

namespace shell {

using docs::kAppId;
using docs::kProductName;
inline constexpr const char* kAutomationAppId = "cloud.tolvarine.docs.automation";

// The application object: owns everything that lives as long as the process. Members are
// destroyed in reverse order, so the dispatcher (reset first by main) goes before the
// services its commands use, and those before the emitter the watchers report to.
struct App {
    GtkApplication* gtk = nullptr;
    bool automation = false;
    WebKitWebContext* web_context = nullptr;
    ShellEmitter emitter{*this};
    docs::CoreServices services{emitter};
    Windows windows{*this};
    Appearance appearance;
    Restart restart;
    std::unique_ptr<docs::Dispatcher> dispatcher;
};

}  // namespace shell
