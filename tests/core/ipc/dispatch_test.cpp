/*
 * Drives the command dispatcher and its type contract in-process. A test registers handlers with
 * add, then either passes call a reply callback or lets call_wait return the Outcome, whose value
 * holds the result or, when ok is false, the error text. Main commands answer before call returns,
 * Queued ones keep their order within a project and overlap across projects, and Background ones
 * run off the caller, so tests of the last two wait on promises, counters or the Dispatcher's
 * destructor. The contract tests check results, events and the generated TypeScript against
 * declared types.
 */
#include "core/ipc/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/base/errors.h"
#include "core/commands.h"
#include "core/ipc/contract.h"
#include "support/emitters.h"
#include "support/temp_tree.h"

namespace docs {
namespace {

using namespace std::chrono_literals;

// Commands shaped like real ones, each counting how often its body ran.
struct ShapedCommands {
    Dispatcher d{2};
    std::atomic<int> ran{0};
    Json last_args;

    ShapedCommands() {
        const Arg<std::string> root{"projectRoot"};
        // Answers {"limit":null,"rel":null} unless given a result, which is why the move_doc and
        // git_add rows of the acceptance test expect those keys. The lambda holds `this` and is
        // copied into the handlers, so the struct has to stay in place while d can still run them.
        auto counted = [this](Json result = Json{{"limit", nullptr}, {"rel", nullptr}}) {
            ++ran;
            return result;
        };
        // params lists the arguments in the handler's parameter order, and they are checked in
        // that order too: an empty object lacks three keys here, but the error names
        // `projectRoot`.
        d.add({"write_doc", Exec::Main, "unknown"}, params(root, Arg<std::string>{"relPath"}, Arg<std::string>{"content"}),
              [=](const std::string&, const std::string&, const std::string&) { return counted(); });
        d.add({"move_doc", Exec::Main, "unknown"},
              params(root, Arg<std::string>{"srcRel"}, Arg<std::string>{"destParentRel"}, Arg<std::uint64_t>{"destPosition"}),
              [=](const std::string&, const std::string&, const std::string&, std::uint64_t) { return counted(); });
        // An optional argument may be absent or null, and both reach the handler as nullopt. The
        // handler echoes what it got: limit 3 without a relPath gives {"limit":3,"rel":null}.
        d.add({"git_log", Exec::Queued, "unknown"},
              params(root, Arg<std::optional<std::string>>{"relPath"}, Arg<std::optional<std::uint64_t>>{"limit"}),
              [=](const std::string&, const std::optional<std::string>& rel, const std::optional<std::uint64_t>& limit) {
                  return counted(Json{{"limit", limit ? Json(*limit) : Json()}, {"rel", rel ? Json(*rel) : Json()}});
              });
        d.add({"git_add", Exec::Queued, "unknown"}, params(root, Arg<std::vector<std::string>>{"paths"}),
              [=](const std::string&, const std::vector<std::string>&) { return counted(); });
        d.add({"git_sync_status", Exec::Queued, "unknown"}, params(root, Arg<bool>{"fetch"}),
              [=](const std::string&, bool) { return counted(); });
    }
};

// Command names match exactly, so a changed case or a trailing space makes the command unknown. A
// value is judged by its JSON type and not converted: 2.0 is refused for a u64 although it is
// whole. An array in place of the argument object counts as having no keys, so [1,2] fails on the
// first one.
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
        // Set from inside the callback, so the check after call needs the reply to have come
        // before call returned, even for Queued commands.
        bool replied_inline = false;
        s.d.call(c.command, Json::parse(c.args), {}, [&](Outcome o) {
            replied_inline = true;
            EXPECT_FALSE(o.ok) << c.args;
            EXPECT_EQ(o.value, c.error) << c.args;
        });
        EXPECT_TRUE(replied_inline) << "argument errors are answered at once: " << c.command;
    }
    // Can be read without waiting because the refusals came back inline. One instance served the
    // whole table, so the count covers every row.
    EXPECT_EQ(s.ran, 0);
}

TEST(Dispatch, AcceptedArgumentsReachTheCommand) {
    ShapedCommands s;
    // Rows cover the edges of what is accepted: absent and null optionals, 0 and 2^64-1 for a u64,
    // an unknown key, which is ignored, and an empty list. The largest number has to come back
    // digit for digit, which it would not after a trip through a double.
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

TEST(Dispatch, FailuresBecomeErrorStrings) {
    Dispatcher d(1);
    d.add({"fails", Exec::Main, "string"}, []() -> Result<std::string> { return fail("parent escapes docs root"); });
    d.add({"throws", Exec::Main}, [] { throw CommandError("no webview window with label x"); });
    // Exceptions other than CommandError are wrapped with the command's name, plus what() when
    // there is one: out_of_range("boom") gives `internal error in buggy: boom`, while the thrown
    // int has no what() and the text ends after the name.
    d.add({"buggy", Exec::Queued}, []() -> Json { throw std::out_of_range("boom"); });
    d.add({"odd", Exec::Background}, []() -> Json { throw 42; });
    // A handler that takes a Responder answers through it instead of by returning. This one lets
    // it go out of scope, which has to produce an error reply or call_wait would have nothing to
    // return.
    d.add({"silent", Exec::Queued}, [](Responder) {});
    EXPECT_EQ(d.call_wait("fails", {}).value, "parent escapes docs root");
    EXPECT_EQ(d.call_wait("throws", {}).value, "no webview window with label x");
    // A handler that drops its responder unanswered still ends the call.
    EXPECT_EQ(d.call_wait("silent", {}).value, "internal error in silent: no reply");
    EXPECT_EQ(d.call_wait("buggy", {}).value, "internal error in buggy: boom");
    Outcome odd = d.call_wait("odd", {});
    EXPECT_FALSE(odd.ok);
    EXPECT_EQ(odd.value, "internal error in odd");
}

TEST(Dispatch, MainCommandsAnswerOnTheCallingThread) {
    Dispatcher d;
    d.add({"who", Exec::Main, "string"}, [](const CallContext& ctx) { return ctx.window_label; });
    std::optional<Outcome> got;
    // A default thread id stands for no thread, so it cannot equal this one unless the callback
    // ran.
    std::thread::id reply_thread;
    d.call("who", {}, {"project-6952c8e6"}, [&](Outcome o) {
        got = std::move(o);
        reply_thread = std::this_thread::get_id();
    });
    // Nothing waits between call and this line, so a value here means the reply came before call
    // returned. It is an ASSERT because got is dereferenced next.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value, "project-6952c8e6");
    EXPECT_EQ(reply_thread, std::this_thread::get_id());
}

// Counts replies so a test can wait for all of them.
struct Replies {
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;
    // The callback holds a pointer to this object, so a Replies must live until its last reply. An
    // error outcome fails the test but is still counted, so waiters see that message and not a
    // timeout.
    Reply make() {
        return [this](Outcome o) {
            EXPECT_TRUE(o.ok) << o.value;
            std::lock_guard lock(mu);
            ++count;
            // Notifying under the lock keeps a waiter from leaving wait_for, and the test from
            // destroying cv, before notify_all is done.
            cv.notify_all();
        };
    }
    // Returns at once if n replies are already in, and false after 10 s, so a lost reply fails the
    // test and does not hang it.
    bool wait_for(int n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, 10s, [&] { return count >= n; });
    }
};

TEST(Dispatch, QueuedCallsKeepTheirOrderPerProject) {
    std::mutex mu;
    std::map<std::string, std::vector<std::uint64_t>> log;
    std::map<std::string, int> active;
    int max_active_same_project = 0;
    // Declared after the state its handlers capture, so it is destroyed first and its destructor
    // can wait for running handlers while that state still exists.
    Dispatcher d(4);
    d.add({"step", Exec::Queued}, params(Arg<std::string>{"projectRoot"}, Arg<std::uint64_t>{"n"}),
           [&](const std::string& root, std::uint64_t n) {
               // Folds the spellings into one key: `/a`, `/a/.` and `/a//` are all logged under
               // `/a`.
               const std::string p = project_key(root);
               {
                   std::lock_guard lock(mu);
                   // Two overlapping calls of one project would raise its counter to 2, and the
                   // maximum keeps that evidence.
                   max_active_same_project = std::max(max_active_same_project, ++active[p]);
               }
               // Sleeps with the lock released, so that an overlapping call has time to enter the
               // block above; holding mu here would itself serialize the handlers and hide the
               // overlap.
               std::this_thread::sleep_for(1ms);
               std::lock_guard lock(mu);
               --active[p];
               log[p].push_back(n);
           });
    Replies replies;
    const std::vector<std::string> projects{"/a", "/b", "/c"};
    // One project however its root is spelled.
    const std::vector<std::string> spellings{"", "/", "/.", "//", "/./"};
    const int per_project = 30;
    // The spelling is picked by n modulo 5: project /a is sent as `/a` for n = 0, `/a/` for n = 1
    // and `/a` again for n = 5. Queues keyed by the raw text would split these calls up.
    for (int n = 0; n < per_project; ++n)
        for (const auto& p : projects)
            d.call("step", Json{{"projectRoot", p + spellings[n % spellings.size()]}, {"n", n}}, {}, replies.make());
    ASSERT_TRUE(replies.wait_for(per_project * int(projects.size())));

    std::vector<std::uint64_t> expected(per_project);
    for (int n = 0; n < per_project; ++n) expected[n] = std::uint64_t(n);
    // Read without mu: a reply follows its handler's return, so with all 90 replies in, no handler
    // is still writing.
    for (const auto& p : projects) EXPECT_EQ(log[p], expected) << p;
    EXPECT_EQ(max_active_same_project, 1);
}

TEST(Dispatch, DifferentProjectsRunConcurrently) {
    // /a's call can only finish when /b's call has started while /a still runs.
    std::promise<void> b_started;
    auto b_started_f = b_started.get_future().share();
    std::atomic<bool> a_saw_b{false};
    Dispatcher d(2);
    // /a waits for a signal that /b sends. If the two were serialized, /a would give up after 5 s
    // with a_saw_b false, still within the 10 s of Replies, and the last check would fail. A
    // promise can be set once, so /b is called just once.
    d.add({"work", Exec::Queued}, params(Arg<std::string>{"projectRoot"}), [&](const std::string& root) {
        if (root == "/a")
            a_saw_b = b_started_f.wait_for(5s) == std::future_status::ready;
        else
            b_started.set_value();
    });
    Replies replies;
    d.call("work", Json{{"projectRoot", "/a"}}, {}, replies.make());
    d.call("work", Json{{"projectRoot", "/b"}}, {}, replies.make());
    ASSERT_TRUE(replies.wait_for(2));
    EXPECT_TRUE(a_saw_b);
}

TEST(Dispatch, BackgroundRunsOffTheCallerAndTheDestructorWaits) {
    std::promise<void> gate;
    auto gate_f = gate.get_future().share();
    std::atomic<int> finished{0};
    std::atomic<int> replies{0};
    std::thread::id reply_thread;
    {
        // The inner scope is what waits for the tasks: leaving it runs the destructor, and the
        // counters are read right after. Three installs and one slow call make the 4 expected in
        // both.
        Dispatcher d(1);
        d.add({"install", Exec::Background, "string"}, [&] {
            gate_f.wait();
            std::this_thread::sleep_for(50ms);
            ++finished;
            return "done";
        });
        d.add({"slow", Exec::Queued}, params(Arg<std::string>{"projectRoot"}), [&](const std::string&) {
            std::this_thread::sleep_for(50ms);
            ++finished;
        });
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
        // Has to come before the closing brace: the destructor waits for the installs, and they
        // wait for the gate.
        gate.set_value();
    }
    EXPECT_EQ(finished, 4);
    EXPECT_EQ(replies, 4);
    EXPECT_NE(reply_thread, std::this_thread::get_id());
}

TEST(Dispatch, RepeatedBackgroundCallsEachReply) {
    Dispatcher d(1);
    d.add({"quick", Exec::Background, "number"}, [] { return 1; });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(d.call_wait("quick", {}).value, 1);
}

TEST(Dispatch, CallsWithoutAProjectDoNotWaitForEachOther) {
    // A slow call of one command (a clone) must not hold up another (an account poll).
    std::promise<void> release;
    auto released = release.get_future().share();
    Dispatcher d(2);
    d.add({"slow_clone", Exec::Queued}, [&] { released.wait_for(5s); });
    d.add({"poll", Exec::Queued, "number"}, [] { return 1; });
    Replies replies;
    d.call("slow_clone", {}, {}, replies.make());
    EXPECT_EQ(d.call_wait("poll", {}).value, 1);
    // Opened after poll has answered, so the clone was not released by this promise while poll
    // ran.
    release.set_value();
    ASSERT_TRUE(replies.wait_for(1));
}

TEST(Dispatch, AWindowMayChangeOnlyTheProjectItShows) {
    test::TempTree t;
    const std::string mine = t.mkdir("mine").string(), other = t.mkdir("other").string();
    Dispatcher d(1);
    // The fourth field limits who may call: ProjectWindow admits a window for its own project,
    // ProjectWindowOrPicker also admits the picker, which shows none, and `read`, which leaves the
    // field out, is open to another project's window.
    d.add({"change", Exec::Queued, "null", Access::ProjectWindow}, params(Arg<std::string>{"projectRoot"}),
          [](const std::string&) {});
    d.add({"prepare", Exec::Queued, "null", Access::ProjectWindowOrPicker}, params(Arg<std::string>{"projectRoot"}),
          [](const std::string&) {});
    d.add({"read", Exec::Queued, "null"}, params(Arg<std::string>{"projectRoot"}), [](const std::string&) {});
    const std::string refused = "`change` refused: this window may only change the project it shows";
    // The picker has a label but no project. The default context names no window and is not
    // restricted, as the no_window row shows.
    const CallContext project_window{"project-1", mine}, picker{"picker", std::nullopt}, no_window{};
    struct Case {
        const char* command;
        std::string root;
        CallContext ctx;
        bool allowed;
    } cases[] = {
        {"change", mine, project_window, true},
        {"change", mine + "/.", project_window, true},  // however the same folder is spelled
        {"change", other, project_window, false},
        {"change", mine, picker, false},
        {"change", other, no_window, true},  // tests and the invoke tool
        {"prepare", other, picker, true},
        {"prepare", other, project_window, false},
        {"read", other, project_window, true},
    };
    for (const auto& c : cases) {
        Outcome o = d.call_wait(c.command, Json{{"projectRoot", c.root}}, c.ctx);
        EXPECT_EQ(o.ok, c.allowed) << c.command << " " << c.root << " from " << c.ctx.window_label << ": " << o.value;
        if (!c.allowed && std::string(c.command) == "change") {
            EXPECT_EQ(o.value, refused);
        }
    }
}

TEST(Contract, CheckingHoldsResultsAndEventsToTheirDeclaredTypes) {
    Dispatcher d(1);
    d.set_checking(true);
    d.declare_type("CommitRecord", "{ sha: string; date: string }");
    d.declare_event("docs:changed", "{ projectRoot: string }");
    // Captured by reference, so one handler can return a different row each time. The command is a
    // Main one and runs on this thread, so the loop can assign the variable without a lock.
    Json answer;
    d.add({"last_commit", Exec::Main, "CommitRecord | null"}, [&] { return answer; });
    // Error texts give the path to the fault, with `.` for the result itself. Missing, undeclared
    // and mistyped fields are all faults, and null passes because the declared result is a union
    // with it.
    struct Case {
        Json answer;
        std::string error;  // empty: accepted
    } cases[] = {
        {Json{{"sha", "abc"}, {"date", "2026-12-15"}}, ""},
        {nullptr, ""},
        // A date that can be null where the contract promises a string fails here, not in the UI.
        {Json{{"sha", "abc"}, {"date", nullptr}}, "contract: result of `last_commit` at .date: expected string, got null"},
        {Json{{"sha", "abc"}}, "contract: result of `last_commit` at .date: missing"},
        {Json{{"sha", "abc"}, {"date", "d"}, {"author", "x"}}, "contract: result of `last_commit` at .author: not declared"},
        {Json::array(), "contract: result of `last_commit` at .: expected object, got array"},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        Outcome o = d.call_wait("last_commit", {});
        if (c.error.empty()) EXPECT_TRUE(o.ok) << c.answer << ": " << o.value;
        else EXPECT_EQ(o.value, c.error) << c.answer;
    }
    EXPECT_TRUE(d.check_event("docs:changed", Json{{"projectRoot", "/p"}}).ok());
    // This payload both lacks projectRoot and carries an undeclared root; the missing key is the
    // one reported.
    EXPECT_EQ(d.check_event("docs:changed", Json{{"root", "/p"}}).error().message,
              "contract: event \"docs:changed\" payload at .projectRoot: missing");
    EXPECT_EQ(d.check_event("doc:changed", nullptr).error().message, "contract: event \"doc:changed\" is not declared");
}

TEST(Contract, TheCoreTableIsCompleteAndItsTypeScriptNamesEveryKey) {
    test::NullEmitter emitter;
    CoreServices services{emitter};
    Dispatcher d(1);
    register_core_commands(d, services);
    EXPECT_TRUE(d.check_declarations().ok()) << d.check_declarations().error().message;
    const std::string ts = typescript_contract(d);
    // Arguments appear in declaration order, a u64 becomes number, and optional ones get both `?`
    // and `| null`, since absent and null are equally accepted.
    EXPECT_NE(ts.find("  move_doc: { args: { projectRoot: string; srcRel: string; destParentRel: string; "
                      "destPosition: number }; result: string };"),
              std::string::npos);
    EXPECT_NE(ts.find("  git_log: { args: { projectRoot: string; relPath?: string | null; limit?: number | null }; "
                      "result: CommitRecord[] };"),
              std::string::npos);
    EXPECT_NE(ts.find("export interface RecentEntry {\n  path: string;"), std::string::npos);

    // A declaration that names a type nobody declared is caught before any UI is built.
    d.add({"broken", Exec::Main, "CommitRecrod"}, [] { return nullptr; });
    // add takes the misspelt type without complaint; it is check_declarations that finds it. The
    // table passed the same check above, so this error comes from the new command.
    EXPECT_EQ(d.check_declarations().error().message, "the result of broken names the undeclared type CommitRecrod");
}

TEST(Contract, TypeTextsParseOrSayWhere) {
    // Offsets count from 0. In `{ a: }` offset 5 is the closing brace where a type should stand,
    // in `string[` offset 6 is the lone bracket left over after a complete type, and in `{ a:
    // string` offset 11 is the end of the text.
    struct Case {
        const char* text;
        const char* error;  // empty: parses
    } cases[] = {
        {"string | null", ""},
        {"{ a?: number; 'b.c': (string | null)[] }", ""},
        {"| { s: 'x' } | { s: 'y'; m: string }", ""},
        {"{ a: }", "type `{ a: }`: expected a type at offset 5"},
        {"string[", "type `string[`: expected end of type at offset 6"},
        {"{ a: string", "type `{ a: string`: expected `;` or `}` at offset 11"},
    };
    for (const auto& c : cases) {
        auto t = parse_ts_type(c.text);
        if (!*c.error) EXPECT_TRUE(t.ok()) << c.text << ": " << t.error().message;
        else EXPECT_EQ(t ? std::string("(parsed)") : t.error().message, c.error);
    }
}

}  // namespace
}  // namespace docs
