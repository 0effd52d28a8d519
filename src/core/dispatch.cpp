/*
 * Checks a call's arguments against the command's declared list, then runs the handler on the
 * calling thread, on a worker or on a thread of its own, and turns whatever it returns or throws
 * into one Outcome. Queued work sits in one queue per project root, and a worker that takes a key
 * keeps it until that queue is empty, which gives order within a project and parallel work across
 * projects. The mutex guards the queues, the ready list, the background list and the stop flag,
 * but not the command table, so commands must be added before calls begin.
 */
#include "dispatch.h"

#include <future>

#include "errors.h"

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

// For the number 5 where a string is due, this gives "invalid type: integer `5`, expected a
// string".
std::string invalid(const Json& v, const char* expected) {
    return "invalid type: " + describe(v) + ", expected " + expected;
}

// Whole numbers written with a fraction part ("2.0") are floats in JSON and stay type errors.
// Parsed text gives non-negative integers as unsigned; values built in code may be signed.
bool is_u64(const Json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

}  // namespace

std::optional<std::string> decode_reason(const Json& v, ArgType type) {
    switch (type) {
        case ArgType::String:
            if (v.is_string()) return std::nullopt;
            return invalid(v, "a string");
        case ArgType::OptString:
            if (v.is_string() || v.is_null()) return std::nullopt;
            return invalid(v, "a string");
        case ArgType::UInt:
            if (is_u64(v)) return std::nullopt;
            return invalid(v, "u64");
        case ArgType::OptUInt:
            if (is_u64(v) || v.is_null()) return std::nullopt;
            return invalid(v, "u64");
        case ArgType::Bool:
            if (v.is_boolean()) return std::nullopt;
            return invalid(v, "a boolean");
        case ArgType::StringList:
            if (!v.is_array()) return invalid(v, "a sequence");
            // The reason names the first item that is not a string, not the list: ["a", 3] reports
            // integer `3`.
            for (const auto& item : v)
                if (!item.is_string()) return invalid(item, "a string");
            return std::nullopt;
        case ArgType::Object:
            return std::nullopt;
    }
    return std::nullopt;
}

// The reference points into this Args and lives no longer than it. A key that is not there makes
// at() throw, which run() reports as an internal error.
const std::string& Args::str(const std::string& key) const { return obj_.at(key).get_ref<const std::string&>(); }

std::optional<std::string> Args::opt_str(const std::string& key) const {
    auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

std::uint64_t Args::u64(const std::string& key) const { return obj_.at(key).get<std::uint64_t>(); }

std::optional<std::uint64_t> Args::opt_u64(const std::string& key) const {
    auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return std::nullopt;
    return it->get<std::uint64_t>();
}

bool Args::boolean(const std::string& key) const { return obj_.at(key).get<bool>(); }

std::vector<std::string> Args::str_list(const std::string& key) const {
    return obj_.at(key).get<std::vector<std::string>>();
}

// An absent key yields a shared null, so the caller cannot tell it from a null that was sent.
// call() copies declared keys only, so an undeclared one reads as null too.
const Json& Args::raw(const std::string& key) const {
    static const Json null_value;
    auto it = obj_.find(key);
    return it == obj_.end() ? null_value : *it;
}

// The threads start waiting while the constructor still runs. That works because workers_ is the
// last member declared, so the mutex, queues and flags they use already exist.
Dispatcher::Dispatcher(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Dispatcher::~Dispatcher() {
    std::list<BackgroundTask> background;
    {
        std::unique_lock lock(mu_);
        // A key leaves queues_ only after its last task has returned, so an empty map means no
        // worker is still running one.
        idle_cv_.wait(lock, [this] { return ready_.empty() && queues_.empty(); });
        stopping_ = true;
        // The joins come after the lock is released, because a background thread needs mu_ to set
        // its done flag. Swapping lists leaves the nodes in place, so the slot references those
        // threads hold stay valid.
        background.swap(background_);
    }
    cv_.notify_all();
    for (auto& t : workers_) t.join();
    for (auto& b : background) b.thread.join();
}

// A later command with the same name replaces the earlier one.
void Dispatcher::add(Command command) {
    std::string name = command.name;
    table_[name] = std::move(command);
}

bool Dispatcher::has(const std::string& name) const { return table_.count(name) != 0; }

std::vector<std::string> Dispatcher::names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : table_) out.push_back(name);
    return out;
}

Outcome Dispatcher::run(const Command& c, const Args& args, const CallContext& ctx) {
    try {
        // The handler's text from a CommandError goes out unchanged, while other exceptions get a
        // prefix with the command's name.
        return {true, c.handler(args, ctx)};
    } catch (const CommandError& e) {
        return {false, e.what()};
    } catch (const std::exception& e) {
        // A bug in a command must reach the UI as a message, never take the process down.
        return {false, std::string("internal error in ") + c.name + ": " + e.what()};
    } catch (...) {
        return {false, std::string("internal error in ") + c.name};
    }
}

void Dispatcher::call(const std::string& name, const Json& args, const CallContext& ctx, Reply reply) {
    auto it = table_.find(name);
    if (it == table_.end()) {
        reply({false, "unknown command `" + name + "`"});
        return;
    }
    const Command& c = it->second;
    const Json empty = Json::object();
    // Arguments that are not an object count as an empty one, so a command without required fields
    // still runs when it is sent null.
    const Json& obj = args.is_object() ? args : empty;
    Json decoded = Json::object();
    for (const auto& spec : c.args) {
        auto found = obj.find(spec.key);
        const Json* value = found == obj.end() ? nullptr : &*found;
        // An Object field accepts null but must be present, since only the two Opt types may be
        // left out.
        const bool optional = spec.type == ArgType::OptString || spec.type == ArgType::OptUInt;
        std::optional<std::string> reason;
        if (value == nullptr) {
            if (!optional) reason = "missing field `" + spec.key + "`";
        } else {
            reason = decode_reason(*value, spec.type);
        }
        if (reason) {
            reply({false, "invalid args `" + spec.key + "` for command `" + name + "`: " + *reason});
            return;
        }
        // An absent optional field stays out of the decoded object; the opt_ accessors read
        // missing and null alike as nullopt.
        if (value) decoded[spec.key] = *value;
    }

    switch (c.exec) {
        case Exec::Main:
            reply(run(c, Args(std::move(decoded)), ctx));
            return;
        case Exec::Queued: {
            std::string key;
            // The key is copied before decoded is moved into the task. Calls without a string
            // projectRoot share the empty key, so they run in order among themselves.
            if (auto pr = decoded.find("projectRoot"); pr != decoded.end() && pr->is_string()) key = *pr;
            // The task keeps a reference to the table entry, which holds because a std::map does
            // not move its elements when others are added.
            enqueue(key, [&c, a = Args(std::move(decoded)), ctx, reply = std::move(reply)] { reply(run(c, a, ctx)); });
            return;
        }
        case Exec::Background: {
            // Threads are joined, never detached, so none outlives the dispatcher.
            std::list<BackgroundTask> finished;
            {
                std::lock_guard lock(mu_);
                for (auto it = background_.begin(); it != background_.end();) {
                    // The next position is taken first, because splicing moves the current node
                    // into the other list.
                    auto next = std::next(it);
                    if (it->done) finished.splice(finished.end(), background_, it);
                    it = next;
                }
                BackgroundTask& slot = background_.emplace_back();
                // The thread starts while mu_ is held, and it needs mu_ to set done. No other call
                // can therefore see the slot as finished before its thread member is assigned.
                slot.thread = std::thread([this, &slot, &c, a = Args(std::move(decoded)), ctx, reply = std::move(reply)] {
                    reply(run(c, a, ctx));
                    std::lock_guard done_lock(mu_);
                    slot.done = true;
                });
            }
            // These threads have already replied and set done, so joining waits only for their
            // exit, and it happens outside the lock.
            for (auto& t : finished) t.thread.join();
            return;
        }
    }
}

// A queued handler must not use this for a queued command of the same project: that task cannot
// start until the handler returns, so both would wait forever.
Outcome Dispatcher::call_wait(const std::string& name, const Json& args, const CallContext& ctx) {
    std::promise<Outcome> done;
    auto fut = done.get_future();
    call(name, args, ctx, [&done](Outcome o) { done.set_value(std::move(o)); });
    return fut.get();
}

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
        // A stop request alone does not end a worker; keys still in ready_ are taken first.
        if (ready_.empty()) return;  // stopping with nothing left
        std::string key = std::move(ready_.front());
        ready_.pop_front();
        // Run this key's tasks one at a time until its queue drains; other workers skip it.
        for (;;) {
            auto& q = queues_.at(key);
            if (q.empty()) {
                // Erasing the drained key lets the next enqueue() insert it again and so put it
                // back in ready_. If it stayed, later tasks for that key would never be picked up.
                queues_.erase(key);
                break;
            }
            auto task = std::move(q.front());
            q.pop_front();
            // The lock is dropped while the task runs, so other threads can add to this queue or
            // serve other keys meanwhile.
            lock.unlock();
            task();
            lock.lock();
        }
        idle_cv_.notify_all();
    }
}

}  // namespace docs
