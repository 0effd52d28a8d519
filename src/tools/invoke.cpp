// tolvarine-docs-invoke COMMAND [JSON-ARGS]
// Runs one command of the core headlessly: prints the JSON result and exits 0,
// or prints the error string and exits 1. Events go to stderr as JSON lines.
#include <cstdio>
#include <iostream>
#include <mutex>

#include "core/commands.h"

namespace {

class StderrEmitter : public docs::Emitter {
public:
    void emit(const std::string& event, const docs::Json& payload, const std::optional<std::string>& target) override {
        docs::Json line = {{"event", event}, {"payload", payload}};
        if (target) line["target"] = *target;
        std::lock_guard lock(mu_);
        std::cerr << line.dump() << std::endl;
    }

private:
    std::mutex mu_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: tolvarine-docs-invoke COMMAND ['{\"key\":\"value\"}']\n";
        return 2;
    }
    docs::Json args = docs::Json::object();
    if (argc == 3) {
        auto parsed = docs::parse_json_noting_repeats(argv[2]);
        if (!parsed) {
            std::cerr << "invalid JSON arguments: " << parsed.error().message << "\n";
            return 2;
        }
        if (auto refused = docs::refuse_repeated_keys(argv[1], parsed->repeated); !refused) {
            std::cout << refused.error().message << "\n";
            return 1;
        }
        args = std::move(parsed->value);
    }
    StderrEmitter emitter;
    docs::CoreServices services{emitter};
    docs::Dispatcher dispatcher;
    // Scripts and tests drive the core through this tool: hold every answer to the contract.
    dispatcher.set_checking(true);
    docs::register_core_commands(dispatcher, services);
    docs::Outcome out = dispatcher.call_wait(argv[1], args);
    if (out.ok) {
        std::cout << out.value.dump() << "\n";
        return 0;
    }
    // Errors are plain strings; print them as text, not JSON.
    std::cout << (out.value.is_string() ? out.value.get<std::string>() : out.value.dump()) << "\n";
    return 1;
}
