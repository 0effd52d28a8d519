/*
 * Exercises the path of a call through Dispatcher: the command name and JSON arguments are checked
 * first, then the body runs according to its Exec kind, and the outcome goes to a reply callback.
 * Main bodies answer on the calling thread, Queued ones run in order within a projectRoot, and
 * Background ones run off the caller. Tests use call with a callback where threads or timing
 * matter and call_wait where just the outcome does. State that bodies and callbacks refer to has
 * to live until the last reply.
 */
#include "core/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/errors.h"

namespace docs {
namespace {

using namespace std::chrono_literals;

// Commands shaped like real ones, each counting how often its body ran.
struct ShapedCommands {
    Dispatcher d{2};
    std::atomic<int> ran{0};
    Json last_args;

    ShapedCommands() {
        // The copies of this lambda held by the dispatcher point back at this object, so it must
        // stay at the same address while commands can run.
        auto body = [this](const Args& a, const CallContext&) -> Json {
            ++ran;
            // Absent values are echoed as null, and so are keys that the command never declared:
            // move_doc has no limit, yet its result still contains "limit":null.
            return Json{{"limit", a.opt_u64("limit") ? Json(*a.opt_u64("limit")) : Json()},
                        {"rel", a.opt_str("relPath") ? Json(*a.opt_str("relPath")) : Json()}};
        };
        d.add({"write_doc", {{"projectRoot", ArgType::String}, {"relPath", ArgType::String}, {"content", ArgType::String}}, Exec::Main, body});
        d.add({"move_doc", {{"projectRoot", ArgType::String}, {"srcRel", ArgType::String}, {"destParentRel", ArgType::String}, {"destPosition", ArgType::UInt}}, Exec::Main, body});
        d.add({"git_log", {{"projectRoot", ArgType::String}, {"relPath", ArgType::OptString}, {"limit", ArgType::OptUInt}}, Exec::Queued, body});
        d.add({"git_add", {{"projectRoot", ArgType::String}, {"paths", ArgType::StringList}}, Exec::Queued, body});
        d.add({"git_sync_status", {{"projectRoot", ArgType::String}, {"fetch", ArgType::Bool}}, Exec::Queued, body});
    }
};

// Keys are checked in the order they were declared, so {} is reported as a missing projectRoot
// although the other fields are missing too. An array counts as an object without keys. 2.0 is
// refused for an unsigned argument because it is a floating point value in JSON, even though it is
// whole. Command names must match exactly, including case and trailing spaces.
TEST(Dispatch, ArgumentErrorsNameTheFirstFailingKeyAndRunNothing) {
    struct Case {
        const char* command;
        const char* args;  // JSON text, as the UI sends it
        const char* error;
    } cases[] = {
        {"write_doc", R"({"projectRoot":"/p","relPath":"a.md"})",
         "invalid args `content` for command `write_doc`: missing field `content`"},
        {"write_doc", R"({})", "invalid args `projectRoot` for command `write_doc`: missing field `projectRoot`"},
        {"write_doc", R"([1,2])", "invalid args `projectRoot` for command `write_doc`: missing field `projectRoot`"},
        {"write_doc", R"({"projectRoot":null,"relPath":"a","content":"x"})",
         "invalid args `projectRoot` for command `write_doc`: invalid type: null, expected a string"},
        {"write_doc", R"({"projectRoot":"/p","relPath":7,"content":"x"})",
         "invalid args `relPath` for command `write_doc`: invalid type: integer `7`, expected a string"},
        {"move_doc", R"({"projectRoot":"/p","srcRel":"a","destParentRel":"","destPosition":-1})",
         "invalid args `destPosition` for command `move_doc`: invalid type: integer `-1`, expected u64"},
        {"move_doc", R"({"projectRoot":"/p","srcRel":"a","destParentRel":"","destPosition":1.5})",
         "invalid args `destPosition` for command `move_doc`: invalid type: floating point `1.5`, expected u64"},
        {"move_doc", R"({"projectRoot":"/p","srcRel":"a","destParentRel":"","destPosition":2.0})",
         "invalid args `destPosition` for command `move_doc`: invalid type: floating point `2.0`, expected u64"},
        {"move_doc", R"({"projectRoot":"/p","srcRel":"a","destParentRel":"","destPosition":"3"})",
         "invalid args `destPosition` for command `move_doc`: invalid type: string \"3\", expected u64"},
        {"git_log", R"({"projectRoot":"/p","limit":-5})",
         "invalid args `limit` for command `git_log`: invalid type: integer `-5`, expected u64"},
        {"git_log", R"({"projectRoot":"/p","relPath":false})",
         "invalid args `relPath` for command `git_log`: invalid type: boolean `false`, expected a string"},
        {"git_add", R"({"projectRoot":"/p","paths":"a.md"})",
         "invalid args `paths` for command `git_add`: invalid type: string \"a.md\", expected a sequence"},
        {"git_add", R"({"projectRoot":"/p","paths":["a.md",3]})",
         "invalid args `paths` for command `git_add`: invalid type: integer `3`, expected a string"},
        {"git_sync_status", R"({"projectRoot":"/p","fetch":{}})",
         "invalid args `fetch` for command `git_sync_status`: invalid type: map, expected a boolean"},
        {"List_Docs", R"({})", "unknown command `List_Docs`"},
        {"Write_Doc", R"({"projectRoot":"/p","relPath":"a.md","content":""})", "unknown command `Write_Doc`"},
        {"write_doc ", R"({"projectRoot":"/p","relPath":"a.md","content":""})", "unknown command `write_doc `"},
    };
    ShapedCommands s;
    for (const auto& c : cases) {
        // The callback writes to this local by reference, which relies on the reply arriving
        // before call returns. That holds for Queued commands such as git_log as well, since
        // arguments are checked before anything is queued.
        bool replied_inline = false;
        s.d.call(c.command, Json::parse(c.args), {}, [&](Outcome o) {
            replied_inline = true;
            EXPECT_FALSE(o.ok) << c.args;
            EXPECT_EQ(o.value, c.error) << c.args;
        });
        EXPECT_TRUE(replied_inline) << "argument errors are answered at once: " << c.command;
    }
    // One set of commands serves all the rows, so zero here shows that no rejected call reached a
    // body.
    EXPECT_EQ(s.ran, 0);
}

// An optional argument may be missing or null with the same result, and undeclared keys such as
// "extra" are ignored. The limit 18446744073709551615 is 2^64 - 1, which a signed integer or a
// double could not carry unchanged. An empty list and a position of 0 are ordinary values, not
// missing ones.
TEST(Dispatch, AcceptedArgumentsReachTheCommand) {
    ShapedCommands s;
    struct Case {
        const char* command;
        const char* args;
        const char* result;
    } cases[] = {
        {"git_log", R"({"projectRoot":"/p"})", R"({"limit":null,"rel":null})"},
        {"git_log", R"({"projectRoot":"/p","relPath":null,"limit":null})", R"({"limit":null,"rel":null})"},
        {"git_log", R"({"projectRoot":"/p","relPath":"a.md","limit":18446744073709551615})",
         R"({"limit":18446744073709551615,"rel":"a.md"})"},
        {"move_doc", R"({"projectRoot":"/p","srcRel":"a","destParentRel":"","destPosition":0,"extra":1})",
         R"({"limit":null,"rel":null})"},
        {"git_add", R"({"projectRoot":"/p","paths":[]})", R"({"limit":null,"rel":null})"},
    };
    for (const auto& c : cases) {
        Outcome o = s.d.call_wait(c.command, Json::parse(c.args));
        EXPECT_TRUE(o.ok) << c.args << " → " << o.value;
        EXPECT_EQ(o.value.dump(), c.result) << c.args;
    }
    // Arguments built in code as signed integers are still whole numbers >= 0.
    EXPECT_TRUE(s.d.call_wait("git_log", Json{{"projectRoot", "/p"}, {"limit", 3}}).ok);
}

// One command per Exec kind, so exceptions are caught on each route. A CommandError message is
// passed on as it stands, because it is meant for the user. Another standard exception gets a
// prefix naming the command, and a thrown value that is no exception, like 42, has no text to add.
TEST(Dispatch, FailuresBecomeErrorStrings) {
    Dispatcher d(1);
    d.add({"fails", {}, Exec::Main, [](const Args&, const CallContext&) -> Json { throw CommandError("parent escapes docs root"); }});
    d.add({"buggy", {}, Exec::Queued, [](const Args&, const CallContext&) -> Json { throw std::out_of_range("boom"); }});
    d.add({"odd", {}, Exec::Background, [](const Args&, const CallContext&) -> Json { throw 42; }});
    EXPECT_EQ(d.call_wait("fails", {}).value, "parent escapes docs root");
    EXPECT_EQ(d.call_wait("buggy", {}).value, "internal error in buggy: boom");
    Outcome odd = d.call_wait("odd", {});
    EXPECT_FALSE(odd.ok);
    EXPECT_EQ(odd.value, "internal error in odd");
}

TEST(Dispatch, MainCommandsAnswerOnTheCallingThread) {
    Dispatcher d;
    d.add({"who", {}, Exec::Main, [](const Args&, const CallContext& ctx) -> Json { return ctx.window_label; }});
    // Filled by the callback and read right after call without a lock or a wait, which works
    // because a Main command replies before call returns.
    std::optional<Outcome> got;
    std::thread::id reply_thread;
    d.call("who", {}, {"project-6952c8e6"}, [&](Outcome o) {
        got = std::move(o);
        reply_thread = std::this_thread::get_id();
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value, "project-6952c8e6");
    EXPECT_EQ(reply_thread, std::this_thread::get_id());
}

// Counts replies so a test can wait for all of them.
struct Replies {
    // Guards count, which replies from several threads may raise at once.
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;
    Reply make() {
        // The callback keeps a pointer to this object, so a Replies must outlive the calls it was
        // handed to.
        return [this](Outcome o) {
            EXPECT_TRUE(o.ok) << o.value;
            std::lock_guard lock(mu);
            ++count;
            // Notifying while mu is held keeps a waiter from returning, and its owner from
            // destroying cv, in the middle of this call.
            cv.notify_all();
        };
    }
    bool wait_for(int n) {
        std::unique_lock lock(mu);
        // Testing the count as a predicate covers replies that came before the wait began. After
        // ten seconds the result is false, so a lost reply fails the test and does not hang it.
        return cv.wait_for(lock, 10s, [&] { return count >= n; });
    }
};

// Bodies record two things per project: the order in which they finished, and how many were inside
// at the same time. With four workers, calls for one project could overlap or overtake one another
// if the dispatcher did not hold them in line.
TEST(Dispatch, QueuedCallsKeepTheirOrderPerProject) {
    std::mutex mu;
    std::map<std::string, std::vector<std::uint64_t>> log;
    std::map<std::string, int> active;
    int max_active_same_project = 0;
    Dispatcher d(4);
    d.add({"step", {{"projectRoot", ArgType::String}, {"n", ArgType::UInt}}, Exec::Queued,
           [&](const Args& a, const CallContext&) -> Json {
               const std::string& p = a.str("projectRoot");
               {
                   std::lock_guard lock(mu);
                   max_active_same_project = std::max(max_active_same_project, ++active[p]);
               }
               // Sleeps with mu released. Holding it would serialize the bodies by itself and hide
               // any overlap that active is there to catch.
               std::this_thread::sleep_for(1ms);
               std::lock_guard lock(mu);
               --active[p];
               log[p].push_back(a.u64("n"));
               return nullptr;
           }});
    Replies replies;
    const std::vector<std::string> projects{"/a", "/b", "/c"};
    const int per_project = 30;
    // Calls are interleaved as /a 0, /b 0, /c 0, /a 1 and so on, 90 in total, so work for all
    // three projects is waiting at once.
    for (int n = 0; n < per_project; ++n)
        for (const auto& p : projects) d.call("step", Json{{"projectRoot", p}, {"n", n}}, {}, replies.make());
    ASSERT_TRUE(replies.wait_for(per_project * int(projects.size())));

    std::vector<std::uint64_t> expected(per_project);
    for (int n = 0; n < per_project; ++n) expected[n] = std::uint64_t(n);
    // log is read without mu because a body finishes before its reply, and all 90 replies have
    // been counted by now. The expected list is 0 to 29 for each project.
    for (const auto& p : projects) EXPECT_EQ(log[p], expected) << p;
    EXPECT_EQ(max_active_same_project, 1);
}

TEST(Dispatch, DifferentProjectsRunConcurrently) {
    // /a's call can only finish when /b's call has started while /a still runs.
    std::promise<void> b_started;
    auto b_started_f = b_started.get_future().share();
    std::atomic<bool> a_saw_b{false};
    Dispatcher d(2);
    d.add({"work", {{"projectRoot", ArgType::String}}, Exec::Queued, [&](const Args& a, const CallContext&) -> Json {
               // If projects were run one after another, /a would give up after five seconds,
               // store false and still reply. That is shorter than the ten seconds Replies waits,
               // so the test fails at the last check instead of timing out.
               if (a.str("projectRoot") == "/a")
                   a_saw_b = b_started_f.wait_for(5s) == std::future_status::ready;
               else
                   b_started.set_value();
               return nullptr;
           }});
    Replies replies;
    d.call("work", Json{{"projectRoot", "/a"}}, {}, replies.make());
    d.call("work", Json{{"projectRoot", "/b"}}, {}, replies.make());
    ASSERT_TRUE(replies.wait_for(2));
    EXPECT_TRUE(a_saw_b);
}

// The counters and the gate are declared outside the inner block, so they outlive the dispatcher
// and the tasks that use them by reference. Leaving the block runs the destructor, which has to
// finish accepted work and deliver its replies before the checks below.
TEST(Dispatch, BackgroundRunsOffTheCallerAndTheDestructorWaits) {
    std::promise<void> gate;
    auto gate_f = gate.get_future().share();
    std::atomic<int> finished{0};
    std::atomic<int> replies{0};
    std::thread::id reply_thread;
    {
        Dispatcher d(1);
        d.add({"install", {}, Exec::Background, [&](const Args&, const CallContext&) -> Json {
                   gate_f.wait();
                   std::this_thread::sleep_for(50ms);
                   ++finished;
                   return "done";
               }});
        d.add({"slow", {{"projectRoot", ArgType::String}}, Exec::Queued, [&](const Args&, const CallContext&) -> Json {
                   std::this_thread::sleep_for(50ms);
                   ++finished;
                   return nullptr;
               }});
        for (int i = 0; i < 3; ++i) {
            d.call("install", {}, {}, [&](Outcome o) {
                EXPECT_EQ(o.value, "done");
                reply_thread = std::this_thread::get_id();
                ++replies;
            });
        }
        // The calls returned while the tasks wait: the caller is never held up.
        EXPECT_EQ(replies, 0);
        d.call("slow", Json{{"projectRoot", "/p"}}, {}, [&](Outcome) { ++replies; });
        // Must come before the block ends: the destructor waits for the install tasks, and those
        // wait for this gate.
        gate.set_value();
    }
    // Three install calls and one slow call make four. The 50 ms sleeps make it likely that work
    // is still pending when the destructor starts, so the totals depend on it waiting.
    EXPECT_EQ(finished, 4);
    EXPECT_EQ(replies, 4);
    EXPECT_NE(reply_thread, std::this_thread::get_id());
}

TEST(Dispatch, RepeatedBackgroundCallsEachReply) {
    Dispatcher d(1);
    d.add({"quick", {}, Exec::Background, [](const Args&, const CallContext&) -> Json { return 1; }});
    // The calls run one after another, so each must get its own reply before the next is made.
    // Repeating 200 times gives a rare lost wake-up between a finishing task and its waiting
    // caller a chance to show.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(d.call_wait("quick", {}).value, 1);
}

}  // namespace
}  // namespace docs
