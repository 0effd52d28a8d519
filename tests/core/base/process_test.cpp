/*
 * Runs real programs, mostly through sh, to pin down how run_process and spawn_detached start
 * children, pass arguments and environment, and report results. A start that fails comes back as
 * an error carrying an errno, while a program that ran yields a ProcessResult even if it exited
 * non-zero or was killed. Captured text goes through the same UTF-8 replacement that the first
 * test checks on its own.
 */
#include "core/base/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/env_guard.h"
#include "support/temp_tree.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

// Takes the spec by value and overwrites just program and args, so a caller's folder, environment
// and line callback stay in force.
Result<ProcessResult> run_sh(const std::string& script, ProcessSpec spec = {}) {
    spec.program = "sh";
    spec.args = {"-c", script};
    return run_process(spec);
}

ProcessResult sh(const std::string& script, ProcessSpec spec = {}) {
    auto r = run_sh(script, std::move(spec));
    if (!r) ADD_FAILURE() << "sh did not start: " << r.error().message;
    // On a failed start the test is already marked as failed; the default result lets it carry on
    // without reading an absent value.
    return r ? *r : ProcessResult{};
}

// The errno of a start that must fail.
int start_errno(const Result<ProcessResult>& r) {
    EXPECT_FALSE(r.ok()) << "the program started";
    // 0 never equals the ENOENT the callers expect, so an unexpected start fails their comparison
    // too.
    return r ? 0 : r.error().errnum;
}

// A cut-off but valid prefix such as E2 9C becomes one replacement. In ED A0 80 the second byte
// may not follow ED, so no prefix forms and the three bytes are replaced one by one. The literal
// "a\xff" "b" is split because b is a hex digit and would join the escape.
TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"café ✓ 😀", "café ✓ 😀"},
        {"a\xff" "b", "a" + R + "b"},
        {"\xC3", R},                       // truncated at the end
        {"\xE2\x9C" "x", R + "x"},         // truncated in the middle: one replacement
        {"\xC0\xAF", R + R},               // overlong
        {"\xED\xA0\x80", R + R + R},       // surrogate half
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(RunProcess, PassesArgumentsLiterallyAndCapturesBothStreams) {
    // printf repeats its format for each argument, so four arguments give four fields, and the
    // empty last one shows up as the closing "||".
    ProcessResult r = run_process({"printf", {"%s|", "a b", "$HOME;echo x", "'q'", ""}, "", {}, {}}).value();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "a b|$HOME;echo x|'q'||");

    r = sh("printf out; printf 'err\\377' >&2; exit 3");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "out");
    EXPECT_EQ(r.err, "err\xEF\xBF\xBD");
}

TEST(RunProcess, StandardInputIsEmpty) {
    // With an inherited input this would wait for a terminal or a test runner's pipe.
    ProcessResult r = run_process({"cat", {}, "", {}, {}}).value();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(RunProcess, LargeOutputOnBothStreamsDoesNotBlock) {
    // 300000 bytes are more than a pipe normally holds. Reading one stream to its end before the
    // other would hang: sh would block on the full error pipe while its standard output stayed
    // open.
    ProcessResult r = sh("head -c 300000 /dev/zero | tr '\\0' a; head -c 300000 /dev/zero | tr '\\0' b >&2");
    EXPECT_EQ(r.out, std::string(300000, 'a'));
    EXPECT_EQ(r.err, std::string(300000, 'b'));
}

TEST(RunProcess, EnvironmentAndWorkingFolder) {
    test::TempTree t;
    test::EnvGuard env;
    env.set("DOCS_TEST_INHERITED", "kept");
    env.set("DOCS_TEST_REMOVED", "gone?");
    ProcessSpec spec;
    spec.cwd = t.root().string();
    // nullopt removes a variable. The script's ${NAME-unset} form, without a colon, prints "unset"
    // just for a missing variable, so one merely set to empty would fail the test.
    spec.env = {{"DOCS_TEST_SET", "v=1"}, {"DOCS_TEST_REMOVED", std::nullopt}};
    ProcessResult r = sh("echo \"$PWD|$DOCS_TEST_INHERITED|$DOCS_TEST_SET|${DOCS_TEST_REMOVED-unset}\"", spec);
    EXPECT_EQ(r.out, t.root().string() + "|kept|v=1|unset\n");

    spec.cwd = (t / "missing").string();
    EXPECT_EQ(start_errno(run_sh("true", spec)), ENOENT);
}

TEST(RunProcess, ProgramLookupUsesTheGivenPath) {
    test::TempTree t;
    fs::path tool = t.write("bin/docs-test-tool", "#!/bin/sh\necho private \"$1\"\n");
    fs::permissions(tool, fs::perms::owner_all);
    t.mkdir("dir-first/docs-test-tool");  // a folder of that name is not a program

    ProcessSpec spec{"docs-test-tool", {"x"}, "", {{"PATH", (t / "dir-first").string() + ":" + (t / "bin").string() + ":/usr/bin:/bin"}}, {}};
    EXPECT_EQ(run_process(spec).value().out, "private x\n");

    // Programs on the rest of that PATH are still found; ones on none of it are not.
    spec.program = "printf";
    spec.args = {"ok"};
    EXPECT_EQ(run_process(spec).value().out, "ok");
    // With the system folders gone from PATH, just the folder holding a directory of the tool's
    // name is left to search.
    spec.env["PATH"] = (t / "dir-first").string();
    EXPECT_EQ(start_errno(run_process(spec)), ENOENT) << "printf must not be found outside the given PATH";
}

TEST(RunProcess, MissingProgramAndSignals) {
    EXPECT_EQ(start_errno(run_process({"docs-test-no-such-program", {}, "", {}, {}})), ENOENT);
    ProcessResult r = sh("kill -9 $$");
    EXPECT_FALSE(r.exited);
}

TEST(RunProcess, StreamsStandardOutputLineByLine) {
    std::vector<std::string> lines;
    ProcessSpec spec;
    // A carriage return before the newline is dropped, an empty line is kept, and "last" is
    // delivered although no newline ends it. Lines handed to the callback are not collected in out
    // as well.
    spec.on_stdout_line = [&](const std::string& l) { lines.push_back(l); };
    ProcessResult r = sh("printf 'one\\r\\ntwo\\n\\nbad\\377\\n'; sleep 0.05; printf 'last'", spec);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "bad\xEF\xBF\xBD", "last"}));
    EXPECT_EQ(r.out, "");
}

TEST(SpawnDetached, StartsWithoutWaiting) {
    test::TempTree t;
    fs::path marker = t / "marker";
    auto start = std::chrono::steady_clock::now();
    ProcessSpec sh;
    sh.program = "sh";
    // The argument after the script becomes $0, which keeps the path out of the shell text and its
    // quoting rules.
    sh.args = {"-c", "sleep 0.2; echo > \"$0\"", marker.string()};
    EXPECT_TRUE(spawn_detached(sh).ok());
    // The child sleeps 200 ms before it writes, so a call that waited for it would exceed 150 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // Polls for up to 100 × 50 ms, about five seconds, and stops as soon as the marker appears.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marker));
    ProcessSpec missing_program;
    missing_program.program = "docs-test-no-such-program";
    auto missing = spawn_detached(missing_program);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().errnum, ENOENT);
}

}  // namespace
}  // namespace docs
