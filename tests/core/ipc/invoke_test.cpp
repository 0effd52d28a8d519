// Drives the real tolvarine-docs-invoke binary end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/json.h"
#include "core/base/paths.h"
#include "support/env_guard.h"
#include "support/temp_tree.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

// Runs the binary to its end with args as its command line: the command name, then the arguments
// as JSON text. Both may be left out, as the usage cases do.
ProcessResult invoke(std::vector<std::string> args) { return run_process({INVOKE_BINARY, std::move(args), "", {}, {}}).value(); }

TEST(Invoke, ProjectCommandsOnARealRepository) {
    test::TempTree t;
    // Git looks for a repository in parent folders too, so an enclosing one could change what the
    // commands find here.
    if (git_worktree_root(t.root())) GTEST_SKIP() << "the temp folder lies inside a git working tree";
    fs::path repo = test::make_repo(t, "My Site");
    const std::string args = Json{{"projectRoot", repo.string()}}.dump();

    ProcessResult r = invoke({"validate_project", Json{{"path", repo.string()}}.dump()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // Compared byte for byte: one line of JSON with its keys in this order, then a newline. The
    // display name is the folder's name, space included.
    EXPECT_EQ(r.out, Json({{"root", repo.string()}, {"display_name", "My Site"}, {"has_docs", false}}).dump() + "\n");
    EXPECT_EQ(r.err, "");

    r = invoke({"init_docs", args});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(Json::parse(r.out)["has_docs"], true);
    EXPECT_TRUE(fs::is_regular_file(repo / ".project/docs/index.md"));

    // Running it again is an error, not a no-op: the exit code is 1 and the message goes to
    // standard output.
    r = invoke({"init_docs", args});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Docs already initialized — .project/docs/index.md exists\n");

    // A folder that does not exist is an answer, null with exit code 0, and not a failure.
    r = invoke({"validate_project", Json{{"path", (t / "missing").string()}}.dump()});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "null\n");
}

TEST(Invoke, ErrorsAndUsage) {
    // Exit code 1 means the command was refused or failed, with its message on standard output; 2
    // means the call itself was unusable, which leaves standard output empty and explains itself
    // on standard error. Leaving out the JSON counts as passing {}.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {{"init_docs", "{}"}, 1, "invalid args `projectRoot` for command `init_docs`: missing field `projectRoot`\n"},
        {{"init_docs"}, 1, "invalid args `projectRoot` for command `init_docs`: missing field `projectRoot`\n"},
        {{"validate_project", R"({"path":5})"}, 1,
         "invalid args `path` for command `validate_project`: invalid type: integer `5`, expected a string\n"},
        {{"Validate_Project", "{}"}, 1, "unknown command `Validate_Project`\n"},
        {{"init_docs", R"({"projectRoot":"/nonexistent/docs-test"})"}, 1,
         "invalid project_root: No such file or directory (os error 2)\n"},
        {{"init_docs", "{not json"}, 2, ""},
        {{}, 2, ""},
    };
    for (const auto& c : cases) {
        ProcessResult r = invoke(c.args);
        // The last row has no arguments at all, so args[0] must not be read for it.
        EXPECT_EQ(r.code, c.code) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.out, c.out);
        if (c.code == 2) {
            EXPECT_NE(r.err, "");
        }
    }
}

// JSON text may repeat a key; the arguments a command gets must not hide that the last one won.
TEST(Invoke, RepeatedKeysInArgumentsAreRefused) {
    test::TempTree t;
    test::EnvGuard env;
    // Points the recent list into the temp tree, so the accepted call below does not write to the
    // real home.
    env.set("HOME", t.root().string());
    const std::pair<std::string, std::string> cases[] = {
        {R"({"entry":{"path":"/a","display_name":"A","path":"/b","last_opened_at":"t"}})",
         "invalid args `entry` for command `push_recent`: duplicate field `path`\n"},
        {R"({"entry":{"path":"/a","display_name":"A","last_opened_at":"t","pinned":true,"pinned":false}})",
         "invalid args `entry` for command `push_recent`: duplicate field `pinned`\n"},
        {R"({"entry":{"path":"/a","display_name":"A","last_opened_at":"t"},"entry":{"path":"/b"}})",
         "invalid args `entry` for command `push_recent`: duplicate field `entry`\n"},
    };
    for (const auto& [args, out] : cases) {
        ProcessResult r = invoke({"push_recent", args});
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_EQ(r.out, out);
    }
    // Checked before the accepted call, which uses the same home and could create the file itself.
    EXPECT_FALSE(std::filesystem::exists(t / ".tolvarine/docs-app/recent.json"));
    // The same entry without a repeated key passes, so the refusals came from the repetition; it
    // also shows that `pinned` may be absent.
    ProcessResult once = invoke({"push_recent", R"({"entry":{"path":"/a","display_name":"A","last_opened_at":"t"}})"});
    EXPECT_EQ(once.code, 0) << once.out;
}

}  // namespace
}  // namespace docs
