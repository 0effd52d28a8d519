#pragma once
// The command contract: a table of named commands, argument decoding with the
// exact error text the UI sees, and where each command runs.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json.h"

namespace docs {

enum class ArgType {
    String,      // JSON string
    UInt,        // JSON number without fraction that fits in 64 unsigned bits
    Bool,        // JSON true or false
    StringList,  // JSON array of strings
    OptString,   // string, null or absent
    OptUInt,     // integer >= 0, null or absent
    Object,      // any JSON value; the command decodes it (and reports its own reasons)
};

struct ArgSpec {
    std::string key;
    ArgType type;
};

// Decoded arguments. Accessors assume the key was declared with a matching type.
class Args {
public:
    explicit Args(Json object) : obj_(std::move(object)) {}
    const std::string& str(const std::string& key) const;
    std::optional<std::string> opt_str(const std::string& key) const;
    std::uint64_t u64(const std::string& key) const;
    std::optional<std::uint64_t> opt_u64(const std::string& key) const;
    bool boolean(const std::string& key) const;
    std::vector<std::string> str_list(const std::string& key) const;
    const Json& raw(const std::string& key) const;

private:
    Json obj_;
};

// Where a command runs. The UI contract (one reply per call) is the same for all.
enum class Exec {
    Main,        // on the calling thread: window commands and quick file work
    Queued,      // on a worker, in call order with the other queued calls of the same project
    Background,  // on a thread of its own, unordered: long tasks that report progress as events
};

struct CallContext {
    std::string window_label;  // the window whose UI called; empty outside the shell
};

using Handler = std::function<Json(const Args&, const CallContext&)>;

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    Exec exec = Exec::Main;
    Handler handler;
};

struct Outcome {
    bool ok;
    Json value;  // the result, or the error string
};

using Reply = std::function<void(Outcome)>;

// Reason text for a present value that does not decode as `type`, or nullopt when it does.
std::optional<std::string> decode_reason(const Json& value, ArgType type);

class Dispatcher {
public:
    explicit Dispatcher(unsigned workers = 4);
    ~Dispatcher();  // waits for queued and background work
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void add(Command command);
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;

    // Decodes the arguments and runs the command where its Exec says. `reply` is called
    // exactly once: on the calling thread for Main commands and for unknown names and
    // argument errors, on a worker thread otherwise.
    void call(const std::string& name, const Json& args, const CallContext& ctx, Reply reply);

    // Blocks until the reply arrives (tests and the invoke tool).
    Outcome call_wait(const std::string& name, const Json& args, const CallContext& ctx = {});

private:
    static Outcome run(const Command& c, const Args& args, const CallContext& ctx);
    void enqueue(const std::string& key, std::function<void()> task);
    void worker_loop();

    std::map<std::string, Command> table_;

    std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable idle_cv_;
    std::map<std::string, std::deque<std::function<void()>>> queues_;  // per ordering key
    std::deque<std::string> ready_;  // keys with work and no worker on them
    struct BackgroundTask {
        std::thread thread;
        bool done = false;
    };
    std::list<BackgroundTask> background_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace docs
