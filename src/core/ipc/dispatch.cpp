/*
 * Takes a command call by name and sees to its reply. The call is looked up in the table, its
 * arguments are decoded and the window's right to make it is checked; then the command runs on the
 * caller's thread, on a worker or on a thread of its own. Workers share ready_ and queues_ under
 * mu_, and queued calls with the same key run one after another in call order. Commands, types and
 * events have to be declared before calls start, since the tables are read without a lock.
 */
#include "core/ipc/dispatch.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "core/base/paths.h"

namespace docs {

namespace {

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer: return "integer `" + v.dump() + "`";
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case Json::value_t::string: return "string " + v.dump();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

// The number 7 where a string is due gives "invalid type: integer `7`, expected a string".
std::string invalid(const Json& v, const char* expected) {
    return "invalid type: " + describe(v) + ", expected " + expected;
}

// Whole numbers written with a fraction part ("2.0") are floats in JSON and stay type errors.
// Parsed text gives non-negative integers as unsigned; values built in code may be signed.
bool is_u64(const Json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

// Reason text for a present value that does not decode as `type`.
std::optional<std::string> decode_reason(const Json& v, ArgType type) {
    switch (type) {
        case ArgType::String:
        case ArgType::OptString:
            if (v.is_string() || (type == ArgType::OptString && v.is_null())) return std::nullopt;
            return invalid(v, "a string");
        case ArgType::UInt:
        case ArgType::OptUInt:
            if (is_u64(v) || (type == ArgType::OptUInt && v.is_null())) return std::nullopt;
            return invalid(v, "u64");
        case ArgType::Bool:
            if (v.is_boolean()) return std::nullopt;
            return invalid(v, "a boolean");
        case ArgType::StringList:
            if (!v.is_array()) return invalid(v, "a sequence");
            for (const auto& item : v)
                if (!item.is_string()) return invalid(item, "a string");
            return std::nullopt;
        case ArgType::Raw:
            return std::nullopt;
    }
    return std::nullopt;
}

bool may_be_absent(ArgType t) { return t == ArgType::OptString || t == ArgType::OptUInt; }

std::shared_ptr<TsType> parse_or_throw(const std::string& what, const std::string& ts) {
    auto t = parse_ts_type(ts);
    // A malformed declaration is a programming error, found by the first test that starts the table.
    if (!t) throw std::logic_error(what + ": " + t.error().message);
    return *t;
}

// The same project, however the path was spelled: canonical when it resolves.
bool same_project(const std::string& a, const std::string& window_project) {
    // Only `a` is resolved here, so the window's project must already be stored in canonical form.
    // A path that does not resolve matches nothing.
    auto ca = canonical_opt(a);
    return ca && path_text(*ca) == window_project;
}

}  // namespace

namespace detail {

std::string default_ts(ArgType type) {
    switch (type) {
        case ArgType::String: return "string";
        case ArgType::UInt: return "number";
        case ArgType::Bool: return "boolean";
        case ArgType::StringList: return "string[]";
        case ArgType::OptString: return "string | null";
        case ArgType::OptUInt: return "number | null";
        case ArgType::Raw: return "unknown";
    }
    return "unknown";
}

}  // namespace detail

// Shared by the copies of a Responder. When the last copy goes without an answer the destructor
// sends an error, so a command that forgets to reply does not leave its caller waiting.
struct Responder::State {
    std::string command;
    Reply reply;
    std::atomic<bool> answered{false};
    ~State() {
        if (!answered.load()) reply({false, "internal error in " + command + ": no reply"});
    }
};

Responder::Responder(std::string command, Reply reply)
    : state_(std::make_shared<State>(std::move(command), std::move(reply))) {}

void Responder::operator()(Outcome outcome) const {
    // The exchange lets one answer through even when two threads reply together; later ones are
    // dropped.
    if (state_->answered.exchange(true)) return;
    state_->reply(std::move(outcome));
}

// Works on the text alone, without asking the disk: `/a/b/../c/` becomes `/a/c`, and `/` keeps its
// slash. Queued calls outside a lane share a queue when their roots give the same key.
std::string project_key(const std::string& project_root) {
    std::string key = std::filesystem::path(project_root).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

Status refuse_repeated_keys(const std::string& command, const std::vector<RepeatedKey>& repeated) {
    if (repeated.empty()) return {};
    const RepeatedKey& r = repeated.front();
    const std::string& arg = r.at.empty() ? r.key : r.at.front();
    return fail("invalid args `" + arg + "` for command `" + command + "`: duplicate field `" + r.key + "`");
}

Dispatcher::Dispatcher(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Dispatcher::~Dispatcher() {
    std::list<BackgroundTask> background;
    {
        std::unique_lock lock(mu_);
        // A key stays in queues_ while its last task runs, so this waits for running tasks as well
        // as waiting ones.
        idle_cv_.wait(lock, [this] { return ready_.empty() && queues_.empty(); });
        stopping_ = true;
        // Swapped out so the threads can be joined without holding mu_, which they still need to
        // set `done`. Swapping lists leaves the nodes in place, so the threads' slot references
        // stay valid.
        background.swap(background_);
    }
    cv_.notify_all();
    for (auto& t : workers_) t.join();
    for (auto& b : background) b.thread.join();
}

// The result and argument types are parsed before the table is touched, so a throw leaves no
// half-declared command. Argument types are parsed only to test them; check_declarations relies on
// that when it parses the text again.
void Dispatcher::add_command(CommandSpec spec, std::vector<ArgInfo> args, Run run) {
    std::string name = spec.name;
    if (table_.count(name)) throw std::logic_error("command " + name + " declared twice");
    auto result = parse_or_throw("result of " + name, spec.result);
    for (const auto& a : args) parse_or_throw("argument " + a.key + " of " + name, a.ts);
    table_[name] = Command{CommandInfo{std::move(spec), std::move(args)}, std::move(result), std::move(run)};
}

void Dispatcher::declare_type(const std::string& name, const std::string& ts) {
    types_[name] = parse_or_throw("type " + name, ts);
    type_texts_[name] = ts;
}

void Dispatcher::declare_event(const std::string& name, const std::string& ts, bool broadcast) {
    events_[name] = parse_or_throw("event " + name, ts);
    if (broadcast) broadcasts_.insert(name);
    event_texts_[name] = ts;
}

Status Dispatcher::check_event(const std::string& event, const Json& payload) const {
    auto it = events_.find(event);
    if (it == events_.end()) return fail("contract: event \"" + event + "\" is not declared");
    if (auto r = check_json(payload, *it->second, types_); !r)
        return fail("contract: event \"" + event + "\" payload " + r.error().message);
    return {};
}

// Meant to run once the declarations are in: declaring a type parses it but does not look up the
// names in it, so a type may refer to one declared later.
Status Dispatcher::check_declarations() const {
    auto known = [&](const TsType& t, const std::string& where) -> Status {
        for (const auto& n : referenced_names(t))
            if (!types_.count(n)) return fail(where + " names the undeclared type " + n);
        return {};
    };
    for (const auto& [name, c] : table_) {
        TRY(known(*c.result, "the result of " + name));
        for (const auto& a : c.info.args) TRY(known(**parse_ts_type(a.ts), "argument " + a.key + " of " + name));
    }
    for (const auto& [name, t] : types_) TRY(known(*t, "type " + name));
    for (const auto& [name, t] : events_) TRY(known(*t, "event " + name));
    return {};
}

bool Dispatcher::has(const std::string& name) const { return table_.count(name) != 0; }

std::vector<Dispatcher::CommandInfo> Dispatcher::commands() const {
    std::vector<CommandInfo> out;
    for (const auto& [_, c] : table_) out.push_back(c.info);
    return out;
}

// If the command answered before it threw, that answer stands, because the Responder drops the
// second one.
void Dispatcher::run_guarded(const Command& c, const Json& decoded, const CallContext& ctx, Responder r) {
    try {
        c.run(decoded, ctx, r);
    } catch (const CommandError& e) {
        r.fail(e.what());
    } catch (const std::exception& e) {
        // A bug in a command must reach the UI as a message, never take the process down.
        r.fail(std::string("internal error in ") + c.info.spec.name + ": " + e.what());
    } catch (...) {
        r.fail(std::string("internal error in ") + c.info.spec.name);
    }
}

// While checking_ is on, a result that breaks its declared type is turned into a failure before it
// is sent. The lambda holds a reference to the table entry, which must stay in place until the
// reply.
Responder Dispatcher::responder(const Command& c, Reply reply) const {
    if (!checking_) return Responder(c.info.spec.name, std::move(reply));
    return Responder(c.info.spec.name, [this, &c, reply = std::move(reply)](Outcome o) {
        if (o.ok) {
            if (auto r = check_json(o.value, *c.result, types_); !r)
                o = {false, "contract: result of `" + c.info.spec.name + "` " + r.error().message};
        } else if (!o.value.is_string()) {
            o = {false, "contract: error of `" + c.info.spec.name + "` is not a string"};
        }
        reply(std::move(o));
    });
}

// Gives the reason, or nothing when the call may go on. An empty window label passes, as does
// Access::Any. Otherwise decoded must hold a projectRoot that resolves to the window's project, so
// a command that declares no such argument is refused, save for the picker under
// ProjectWindowOrPicker.
std::optional<std::string> Dispatcher::refusal(const Command& c, const Json& decoded, const CallContext& ctx) const {
    const Access access = c.info.spec.access;
    if (access == Access::Any || ctx.window_label.empty()) return std::nullopt;
    if (access == Access::ProjectWindowOrPicker && ctx.window_label == "picker") return std::nullopt;
    auto root = decoded.find("projectRoot");
    if (ctx.window_project && root != decoded.end() && root->is_string() &&
        same_project(root->get<std::string>(), *ctx.window_project))
        return std::nullopt;
    return "`" + c.info.spec.name + "` refused: this window may only change the project it shows";
}

void Dispatcher::call(const std::string& name, const Json& args, const CallContext& ctx, Reply reply) {
    auto it = table_.find(name);
    if (it == table_.end()) {
        reply({false, "unknown command `" + name + "`"});
        return;
    }
    const Command& c = it->second;
    const Json empty = Json::object();
    // Arguments that are not an object count as an empty one, so a command with required fields
    // answers that one is missing.
    const Json& obj = args.is_object() ? args : empty;
    Json decoded = Json::object();
    for (const auto& spec : c.info.args) {
        auto found = obj.find(spec.key);
        const Json* value = found == obj.end() ? nullptr : &*found;
        std::optional<std::string> reason;
        if (value == nullptr) {
            if (!may_be_absent(spec.type)) reason = "missing field `" + spec.key + "`";
        } else {
            reason = decode_reason(*value, spec.type);
        }
        if (reason) {
            reply({false, "invalid args `" + spec.key + "` for command `" + name + "`: " + *reason});
            return;
        }
        // Only declared keys are copied; others do not reach the command. An optional argument can
        // be absent or null in decoded, and the command has to cope with both.
        if (value) decoded[spec.key] = *value;
    }
    if (auto why = refusal(c, decoded, ctx)) {
        reply({false, *why});
        return;
    }

    Responder r = responder(c, std::move(reply));
    switch (c.info.spec.exec) {
        case Exec::Main:
            run_guarded(c, decoded, ctx, std::move(r));
            return;
        case Exec::Queued: {
            std::string key;
            if (!c.info.spec.lane.empty()) {
                // A lane wins over projectRoot, and the prefixes keep a lane and a project of the
                // same name in separate queues.
                key = "lane:" + c.info.spec.lane;
            } else if (auto pr = decoded.find("projectRoot"); pr != decoded.end() && pr->is_string()) {
                key = "project:" + project_key(*pr);
            } else {
                std::lock_guard lock(mu_);
                // A fresh number makes the key unique, so the call needs a free worker but waits
                // for no other call's queue.
                key = "call:" + std::to_string(++unordered_);
            }
            enqueue(key, [&c, decoded = std::move(decoded), ctx, r = std::move(r)] { run_guarded(c, decoded, ctx, r); });
            return;
        }
        case Exec::Background: {
            // Threads are joined, never detached, so none outlives the dispatcher.
            std::list<BackgroundTask> finished;
            {
                std::lock_guard lock(mu_);
                for (auto b = background_.begin(); b != background_.end();) {
                    // Read before the splice, after which b belongs to `finished` and no longer
                    // leads to the next slot of background_.
                    auto next = std::next(b);
                    if (b->done) finished.splice(finished.end(), background_, b);
                    b = next;
                }
                BackgroundTask& slot = background_.emplace_back();
                // The thread starts while mu_ is held and needs mu_ to set `done`, so slot.thread
                // is assigned before `done` can be seen.
                slot.thread = std::thread([this, &slot, &c, decoded = std::move(decoded), ctx, r = std::move(r)]() mutable {
                    run_guarded(c, decoded, ctx, std::move(r));  // the reply is sent before the slot is done
                    std::lock_guard done_lock(mu_);
                    slot.done = true;
                });
            }
            for (auto& t : finished) t.thread.join();
            return;
        }
    }
}

// Blocks until the reply comes. A queued task must not wait here for a call with its own key: that
// call would start only after the task ends.
Outcome Dispatcher::call_wait(const std::string& name, const Json& args, const CallContext& ctx) {
    std::promise<Outcome> done;
    auto fut = done.get_future();
    call(name, args, ctx, [&done](Outcome o) { done.set_value(std::move(o)); });
    return fut.get();
}

// Tasks A1, A2 and B1, queued together, put the keys A and B in ready_ once each: one worker runs
// A1 and then A2, while another is free to take B1.
void Dispatcher::enqueue(const std::string& key, std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        auto [it, inserted] = queues_.try_emplace(key);
        it->second.push_back(std::move(task));
        // A key already present is either waiting in ready_ or held by a worker.
        if (inserted) ready_.push_back(key);
    }
    cv_.notify_one();
}

void Dispatcher::worker_loop() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (ready_.empty()) return;  // stopping with nothing left
        std::string key = std::move(ready_.front());
        ready_.pop_front();
        // Run this key's tasks one at a time until its queue drains; other workers skip it.
        for (;;) {
            auto& q = queues_.at(key);
            if (q.empty()) {
                // Erased under the same lock as the empty test, so a task added at this moment is
                // either seen by that test or finds the key gone and puts it in ready_ again.
                queues_.erase(key);
                break;
            }
            auto task = std::move(q.front());
            q.pop_front();
            // Released while the task runs, so the task can queue calls of its own and other
            // workers can go on.
            lock.unlock();
            task();
            task = nullptr;  // a held Responder answers (or reports no reply) before the next task
            lock.lock();
        }
        idle_cv_.notify_all();
    }
}

}  // namespace docs
