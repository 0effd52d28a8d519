#pragma once
// The command contract: every command is declared once, with its argument keys and
// types, the TypeScript type of its result, where it runs and who may call it. The
// handler receives its arguments already decoded, in declaration order, so a key is
// written in exactly one place; the UI's type file is generated from the same table
// (see contract.h).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/result.h"
#include "core/ipc/ts_type.h"

namespace docs {

// The JSON shapes an argument may take. The C++ type of a declared argument picks one.
enum class ArgType {
    String,      // std::string: a JSON string
    UInt,        // std::uint64_t: a number without fraction that fits in 64 unsigned bits
    Bool,        // bool: true or false
    StringList,  // std::vector<std::string>: an array of strings
    OptString,   // std::optional<std::string>: a string, null or absent
    OptUInt,     // std::optional<std::uint64_t>: an integer >= 0, null or absent
    Raw,         // Json: any present value; the command decodes it and gives its own reasons
};

// One declared argument. `ts` is the TypeScript type of a Raw argument.
template <class T>
struct Arg {
    const char* key;
    const char* ts = nullptr;
};

template <class... T>
struct Params {
    std::tuple<Arg<T>...> args;
};
template <class... T>
Params<T...> params(Arg<T>... args) {
    return {{args...}};
}

// Where a command runs. The UI contract (one reply per call) is the same for all.
enum class Exec {
    Main,        // on the calling thread: window commands and instant work
    Queued,      // on a worker, in call order with the other calls of the same lane (see CommandSpec)
    Background,  // on a thread of its own, unordered: long tasks that report progress as events
};

// Who may call a command from a window. Outside the shell (tests, the invoke tool) everyone may.
enum class Access {
    Any,
    // Changes files of `projectRoot`: only the window that shows that project may call it.
    ProjectWindow,
    // Changes files of `projectRoot`, and the picker may prepare a folder before opening it.
    ProjectWindowOrPicker,
};

struct CommandSpec {
    std::string name;
    Exec exec = Exec::Main;
    std::string result = "null";  // TypeScript type of the result
    Access access = Access::Any;
    // Queued only. Calls of a command with a `projectRoot` argument keep their order per
    // project (`P`, `P/` and `P/.` are one project); a named lane orders its calls instead;
    // other calls are unordered, so one slow call never holds up another.
    std::string lane{};
};

struct CallContext {
    std::string window_label;                   // the window whose UI called; empty outside the shell
    std::optional<std::string> window_project{};  // the project that window shows, canonical
};

struct Outcome {
    bool ok;
    Json value;  // the result, or the error string
};

using Reply = std::function<void(Outcome)>;

// The one answer to a call. Copies share it; the first answer wins and later ones are
// ignored; callable from any thread. A call whose every copy is dropped unanswered
// gets an error reply, so a page never waits forever.
class Responder {
public:
    Responder(std::string command, Reply reply);
    void operator()(Outcome outcome) const;
    void ok(Json value) const { (*this)({true, std::move(value)}); }
    void fail(std::string message) const { (*this)({false, std::move(message)}); }

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The same key lexically normalised, for ordering calls per project: no trailing "/" or "/.".
std::string project_key(const std::string& project_root);

// Refuses a call whose argument text repeated a key in any object, as an argument decoder
// would, rather than letting the last one win: "invalid args `{arg}` for command
// `{command}`: duplicate field `{key}`", {arg} being the argument it appears in. `repeated`
// are placed relative to the argument object (see parse_json_noting_repeats).
Status refuse_repeated_keys(const std::string& command, const std::vector<RepeatedKey>& repeated);

class Dispatcher {
public:
    explicit Dispatcher(unsigned workers = 4);
    ~Dispatcher();  // waits for queued and background work
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Declares a command and its handler. The handler takes the declared arguments as
    // `const T&` in order, then optionally `const CallContext&`, then optionally a
    // `Responder`. Without a Responder it returns the result: a value convertible to
    // Json, a Result of one, void or Status (null). With one it returns void and answers
    // through it, now or later, from any thread.
    template <class... T, class F>
    void add(CommandSpec spec, Params<T...> declared, F handler);
    template <class F>
    void add(CommandSpec spec, F handler) {
        add(std::move(spec), Params<>{}, std::move(handler));
    }

    // Named record types and events of the contract, as TypeScript type text. A broadcast
    // is an event meant for every window, which a page may also send to the others.
    void declare_type(const std::string& name, const std::string& ts);
    void declare_event(const std::string& name, const std::string& ts, bool broadcast = false);
    bool is_broadcast(const std::string& event) const { return broadcasts_.count(event) != 0; }

    // Checking mode (tests, automation): each result is held against its declared type
    // and a mismatch becomes the error reply "contract: …".
    void set_checking(bool on) { checking_ = on; }
    // Whether `payload` is what the contract declares for `event`.
    Status check_event(const std::string& event, const Json& payload) const;

    bool has(const std::string& name) const;

    // Decodes the arguments, applies the access rule and runs the command where its Exec
    // says. `reply` is called exactly once: on the calling thread for unknown names,
    // argument errors, refusals and Main commands that answer at once.
    void call(const std::string& name, const Json& args, const CallContext& ctx, Reply reply);

    // Blocks until the reply arrives (tests and the invoke tool).
    Outcome call_wait(const std::string& name, const Json& args, const CallContext& ctx = {});

    // The table as declared, for the generated TypeScript file and its checks.
    struct ArgInfo {
        std::string key;
        ArgType type;
        std::string ts;
    };
    struct CommandInfo {
        CommandSpec spec;
        std::vector<ArgInfo> args;
    };
    std::vector<CommandInfo> commands() const;
    const std::map<std::string, std::string>& type_texts() const { return type_texts_; }
    const std::map<std::string, std::string>& event_texts() const { return event_texts_; }
    // Every type a declaration names is declared and every text parses.
    Status check_declarations() const;

private:
    using Run = std::function<void(const Json& decoded, const CallContext&, Responder)>;
    struct Command {
        CommandInfo info;
        std::shared_ptr<TsType> result;
        Run run;
    };

    void add_command(CommandSpec spec, std::vector<ArgInfo> args, Run run);
    std::optional<std::string> refusal(const Command& c, const Json& decoded, const CallContext& ctx) const;
    Responder responder(const Command& c, Reply reply) const;
    static void run_guarded(const Command& c, const Json& decoded, const CallContext& ctx, Responder r);
    void enqueue(const std::string& key, std::function<void()> task);
    void worker_loop();

    std::map<std::string, Command> table_;
    std::map<std::string, std::string> type_texts_;
    std::map<std::string, std::string> event_texts_;
    TsTypeTable types_;
    std::map<std::string, std::shared_ptr<TsType>> events_;
    std::set<std::string> broadcasts_;
    bool checking_ = false;

    std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable idle_cv_;
    std::map<std::string, std::deque<std::function<void()>>> queues_;  // per ordering key
    std::deque<std::string> ready_;  // keys with work and no worker on them
    std::uint64_t unordered_ = 0;    // makes a fresh key for each unordered call
    struct BackgroundTask {
        std::thread thread;
        bool done = false;
    };
    std::list<BackgroundTask> background_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// ---- implementation of the typed declaration ----

namespace detail {

template <class T>
constexpr ArgType arg_type() {
    if constexpr (std::is_same_v<T, std::string>) return ArgType::String;
    else if constexpr (std::is_same_v<T, std::uint64_t>) return ArgType::UInt;
    else if constexpr (std::is_same_v<T, bool>) return ArgType::Bool;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return ArgType::StringList;
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return ArgType::OptString;
    else if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) return ArgType::OptUInt;
    else if constexpr (std::is_same_v<T, Json>) return ArgType::Raw;
    else static_assert(sizeof(T) == 0, "not an argument type of the command contract");
}

std::string default_ts(ArgType type);

template <class T>
T decode(const Json& decoded, const char* key) {
    auto it = decoded.find(key);
    if constexpr (std::is_same_v<T, Json>) {
        return *it;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                         std::is_same_v<T, std::optional<std::uint64_t>>) {
        if (it == decoded.end() || it->is_null()) return std::nullopt;
        return it->template get<typename T::value_type>();
    } else {
        return it->template get<T>();
    }
}

template <class R>
Outcome to_outcome(R&& value) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<V, Status>) {
        if (!value) return {false, std::forward<R>(value).error().message};
        return {true, nullptr};
    } else if constexpr (requires { value.ok(); value.error(); }) {
        if (!value) return {false, std::forward<R>(value).error().message};
        return {true, Json(std::forward<R>(value).value())};
    } else {
        return {true, Json(std::forward<R>(value))};
    }
}

template <class F, class Tuple>
void invoke_handler(const F& f, Tuple&& values, const CallContext& ctx, Responder r) {
    auto call = [&](auto&&... v) {
        using Ctx = const CallContext&;
        if constexpr (std::is_invocable_v<const F&, decltype(v)..., Ctx, Responder>) {
            f(v..., ctx, std::move(r));
        } else if constexpr (std::is_invocable_v<const F&, decltype(v)..., Responder>) {
            f(v..., std::move(r));
        } else if constexpr (std::is_invocable_v<const F&, decltype(v)..., Ctx>) {
            if constexpr (std::is_void_v<std::invoke_result_t<const F&, decltype(v)..., Ctx>>) {
                f(v..., ctx);
                r.ok(nullptr);
            } else {
                r(to_outcome(f(v..., ctx)));
            }
        } else {
            static_assert(std::is_invocable_v<const F&, decltype(v)...>,
                          "the handler's parameters do not match the declared arguments");
            if constexpr (std::is_void_v<std::invoke_result_t<const F&, decltype(v)...>>) {
                f(v...);
                r.ok(nullptr);
            } else {
                r(to_outcome(f(v...)));
            }
        }
    };
    std::apply(call, std::forward<Tuple>(values));
}

}  // namespace detail

template <class... T, class F>
void Dispatcher::add(CommandSpec spec, Params<T...> declared, F handler) {
    std::vector<ArgInfo> args;
    std::apply(
        [&](const Arg<T>&... a) {
            (args.push_back(ArgInfo{a.key, detail::arg_type<T>(),
                                    a.ts ? std::string(a.ts) : detail::default_ts(detail::arg_type<T>())}),
             ...);
        },
        declared.args);
    add_command(std::move(spec), std::move(args),
                [declared, handler = std::move(handler)](const Json& decoded, const CallContext& ctx,
                                                         Responder r) {
                    auto values = std::apply(
                        [&](const Arg<T>&... a) { return std::tuple<T...>{detail::decode<T>(decoded, a.key)...}; },
                        declared.args);
                    detail::invoke_handler(handler, std::move(values), ctx, std::move(r));
                });
}

}  // namespace docs
