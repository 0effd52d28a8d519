#pragma once
// The whole core: its process-wide state and the registration of every command it
// implements. The shell adds its window commands on top; the invoke tool uses this alone.
#include "core/base/events.h"
#include "core/docs/asset_scope.h"
#include "core/docs/watcher.h"
#include "core/ipc/dispatch.h"

namespace docs {

// What lives for the whole process. Owned by the application (or the invoke tool, or a
// test); it must outlive the dispatcher whose commands refer to it.
struct CoreServices {
    explicit CoreServices(Emitter& e) : emitter(e), watchers(e) {}
    CoreServices(const CoreServices&) = delete;
    CoreServices& operator=(const CoreServices&) = delete;

    Emitter& emitter;
    AssetScope asset_scope;
    WatcherRegistry watchers;
};

void register_core_commands(Dispatcher& d, CoreServices& services);

}  // namespace docs
