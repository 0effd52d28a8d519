#pragma once
// What the shell shares for the life of the process. Everything here is used on
// the GTK main thread only, except the emitter, the dispatcher and the asset scope.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/asset_scope.h"
#include "core/commands.h"
#include "core/dispatch.h"
#include "shell/bridge.h"
#include "shell/windows.h"

namespace shell {

inline constexpr const char* kProductName = "Tolvarine Docs";
inline constexpr const char* kAppId = "cloud.tolvarine.docs";
inline constexpr const char* kAutomationAppId = "cloud.tolvarine.docs.automation";
inline constexpr const char* kAppOrigin = "tolvarine-docs://app";
inline constexpr const char* kAppPrefix = "tolvarine-docs://app/";

struct App {
    GtkApplication* gtk = nullptr;
    bool automation = false;
    WebKitWebContext* web_context = nullptr;
    docs::AssetScope asset_scope;
    ShellEmitter emitter{*this};
    Windows windows{*this};
    std::unique_ptr<docs::CoreServices> services;  // outlives the dispatcher that refers to it
    std::unique_ptr<docs::Dispatcher> dispatcher;
};

}  // namespace shell
