#pragma once
// The project and docs-store commands: validation, the page tree, pages, page
// operations, assets and the watcher, with the records they answer.
#include "core/base/events.h"
#include "core/ipc/dispatch.h"

namespace docs {

class AssetScope;
class WatcherRegistry;

// Validated projects with docs are added to `scope`; the watcher commands use `watchers`.
void register_docs_commands(Dispatcher& d, AssetScope& scope, WatcherRegistry& watchers);

}  // namespace docs
