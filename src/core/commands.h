#pragma once
// Registers every command the core implements. The shell adds its window
// commands on top; the invoke tool uses this alone.
#include <string>

#include "dispatch.h"
#include "events.h"

namespace docs {

class AssetScope;

// What the core commands share for the life of the process.
struct CoreServices {
    Emitter& emitter;
    AssetScope& asset_scope;
};

void register_core_commands(Dispatcher& d, CoreServices& services);

}  // namespace docs
