#pragma once
// The core's whole command table, built as the application builds it, with every
// result and event held to the contract. Declare it last in a fixture, so its workers
// are joined before the folders they work in go.
#include "core/commands.h"
#include "support/emitters.h"

namespace docs::test {

struct CommandTable {
    CommandTable() {
        dispatcher.set_checking(true);
        register_core_commands(dispatcher, services);
        emitter.check_against(&dispatcher);
    }

    Outcome call(const std::string& name, const Json& args = Json::object(), const CallContext& ctx = {}) {
        return dispatcher.call_wait(name, args, ctx);
    }
    // The result of a call that must succeed.
    Json ok(const std::string& name, const Json& args = Json::object()) {
        Outcome o = call(name, args);
        EXPECT_TRUE(o.ok) << name << " " << args.dump() << " failed: " << o.value.dump();
        return o.value;
    }

    RecordingEmitter emitter;
    CoreServices services{emitter};
    Dispatcher dispatcher;
};

}  // namespace docs::test
