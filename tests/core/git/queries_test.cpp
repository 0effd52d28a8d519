// git_status, git_log, git_last_commit, git_sync_status and git_merge_state on real repositories.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "support/env_guard.h"
#include "support/git_fixture.h"

namespace docs::testing {
namespace {

class GitQueryTest : public GitFixture {};

using Entries = std::vector<std::pair<std::string, std::string>>;  // rel_path, code

Entries entries_of(const Json& list) {
    Entries out;
    for (const auto& e : list) {
        EXPECT_EQ(e.size(), 2u);
        EXPECT_EQ(e.begin().key(), "rel_path");  // keys in record order
        out.emplace_back(e["rel_path"].get<std::string>(), e["code"].get<std::string>());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(GitQueryTest, StatusListsDocsChangesRelativeToTheDocsRoot) {
    std::string seed = seeded_clone();
    write(seed, ".project/docs/old.md", "old\n");
    write(seed, ".project/docs/keep.md", "keep\n");
    write(seed, ".project/docs/gone.md", "gone\n");
    commit_all(seed, "pages");
    git(seed, {"push", "-q"});

    struct Case {
        const char* name;
        std::function<void(const std::string&)> setup;
        Entries expected;
    };
    const std::vector<Case> cases = {
        {"rename reports the new path",
         [&](const std::string& r) {
             fs::create_directories(fs::path(r) / ".project/docs/guide");
             git(r, {"mv", ".project/docs/old.md", ".project/docs/guide/new.md"});
         },
         {{"guide/new.md", "R "}}},
        {"untracked files of a new folder one by one",
         [&](const std::string& r) {
             write(r, ".project/docs/new/a.md", "a");
             write(r, ".project/docs/new/deep/b.md", "b");
         },
         {{"new/a.md", "??"}, {"new/deep/b.md", "??"}}},
        {"changes outside the docs folder are left out",
         [&](const std::string& r) {
             write(r, "README.md", "changed\n");
             write(r, ".project/notes.md", "n");
             write(r, ".project/docs2/x.md", "x");
             write(r, "src/.project/docs/y.md", "y");
         },
         {}},
        {"names with spaces, quotes, tabs and non-ASCII letters",
         [&](const std::string& r) {
             write(r, ".project/docs/my page.md", "1");
             write(r, ".project/docs/café/résumé.md", "2");
             write(r, ".project/docs/say \"hi\".md", "3");
             write(r, ".project/docs/tab\there.md", "4");
         },
         {{"café/résumé.md", "??"}, {"my page.md", "??"}, {"say \"hi\".md", "??"}, {"tab\there.md", "??"}}},
        {"names that are not UTF-8 are left out, never shown as another path",
         [&](const std::string& r) {
             write(r, ".project/docs/caf\xE9.md", "1");
             write(r, ".project/docs/tab\t\xFF.md", "2");
             write(r, ".project/docs/ok.md", "3");
         },
         {{"ok.md", "??"}}},
        {"staged, unstaged and deleted codes kept as git prints them",
         [&](const std::string& r) {
             write(r, ".project/docs/index.md", "staged\n");
             git(r, {"add", ".project/docs/index.md"});
             write(r, ".project/docs/keep.md", "unstaged\n");
             git(r, {"rm", "-q", ".project/docs/gone.md"});
         },
         {{"gone.md", "D "}, {"index.md", "M "}, {"keep.md", " M"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string repo = clone("case" + std::to_string(n++));
        c.setup(repo);
        EXPECT_EQ(entries_of(ok("git_status", root(repo))), c.expected);
    }
}

TEST_F(GitQueryTest, FailuresCarryThePlainRunnerText) {
    const std::string plain = tree_.mkdir("plain").string();
    const std::string fresh = (tmp_ / "fresh").string();
    git(tmp_.string(), {"init", "-q", fresh});
    struct Case {
        const char* name;
        const char* command;
        std::string repo;
        std::string prefix;  // the error text starts with it
    };
    const std::vector<Case> cases = {
        {"status outside a repository", "git_status", plain,
         "git status --porcelain=v1 -uall -- .project/docs: fatal: not a git repository"},
        {"log without commits", "git_last_commit", fresh,
         "git log -n1 --pretty=format:%H%x09%h%x09%an%x09%aI%x09%s: fatal: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = error_text(c.command, root(c.repo));
        EXPECT_EQ(err.rfind(c.prefix, 0), 0u) << err;
    }
}

TEST_F(GitQueryTest, LogRecordsKeepTabsInTheSubject) {
    std::string repo = (tmp_ / "repo").string();
    git(tmp_.string(), {"init", "-q", repo});
    fast_import(repo, import_commit("Åsa Berg", 1700000000, "fix:\tsplit\tcolumns", ".project/docs/a.md", "a\n"));

    Json list = ok("git_log", root(repo));
    ASSERT_EQ(list.size(), 1u);
    std::string sha = git(repo, {"rev-parse", "HEAD"});
    std::string short_sha = git(repo, {"rev-parse", "--short", "HEAD"});
    Json expected = Json::object();
    expected["sha"] = sha.substr(0, sha.size() - 1);
    expected["short_sha"] = short_sha.substr(0, short_sha.size() - 1);
    expected["author"] = "Åsa Berg";
    expected["date"] = "2023-11-15T00:13:20+02:00";
    expected["message"] = "fix:\tsplit\tcolumns";
    EXPECT_EQ(list[0].dump(), expected.dump());
}

TEST_F(GitQueryTest, LogLimitIsCappedAndDefaults) {
    std::string repo = (tmp_ / "long").string();
    git(tmp_.string(), {"init", "-q", repo});
    std::string stream;
    for (int i = 1; i <= 510; ++i)
        stream += import_commit("Bot", 1700000000 + i, "commit " + std::to_string(i), ".project/docs/log.md",
                                std::to_string(i));
    fast_import(repo, stream);

    struct Case {
        Json limit;  // absent when discarded
        size_t expected;
    };
    const std::vector<Case> cases = {{Json::value_t::discarded, 20}, {nullptr, 20}, {0, 0}, {1, 1}, {37, 37}, {1000, 500}};
    for (const auto& c : cases) {
        Json args = root(repo);
        if (!c.limit.is_discarded()) args["limit"] = c.limit;
        SCOPED_TRACE(args.dump());
        Json list = ok("git_log", args);
        ASSERT_EQ(list.size(), c.expected);
        if (!list.empty()) {
            EXPECT_EQ(list[0]["message"], "commit 510");  // newest first
        }
    }
}

TEST_F(GitQueryTest, LogAndLastCommitFollowThePathGiven) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/guide.md", "guide\n");
    commit_all(repo, "guide");
    write(repo, "README.md", "other\n");
    commit_all(repo, "readme only");
    write(repo, ".project/docs/index.md", "# Home again\n");
    commit_all(repo, "index again");

    auto messages = [](const Json& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r["message"]);
        return out;
    };
    using V = std::vector<std::string>;
    struct Case {
        std::optional<std::string> rel_path;  // absent: the whole history
        V log;
        Json last_message;  // null: no last commit
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"index again", "readme only", "guide", "initial"}, "index again"},
        {"", {"index again", "guide", "initial"}, "index again"},
        {"guide.md", {"guide"}, "guide"},
        {"never.md", {}, nullptr},
    };
    for (const auto& c : cases) {
        Json args = root(repo);
        if (c.rel_path) args["relPath"] = *c.rel_path;
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(messages(ok("git_log", args)), c.log);
        Json last = ok("git_last_commit", args);
        if (c.last_message.is_null())
            EXPECT_TRUE(last.is_null()) << last.dump();
        else
            EXPECT_EQ(last["message"], c.last_message);
    }
}

TEST_F(GitQueryTest, SyncStatusWithoutFetching) {
    struct Case {
        const char* name;
        std::function<std::string()> setup;  // returns the project
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a branch without upstream",
         [&] {
             std::string repo = seeded_clone("draft");
             git(repo, {"checkout", "-q", "-b", "draft"});
             return repo;
         },
         R"({"branch":"draft","upstream":null,"ahead":0,"behind":0,"fetched":false,"fetch_error":null})"},
        {"outside a repository every value falls back", [&] { return tree_.mkdir("plain").string(); },
         R"({"branch":"HEAD","upstream":null,"ahead":0,"behind":0,"fetched":false,"fetch_error":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json args = root(c.setup());
        args["fetch"] = false;
        EXPECT_EQ(ok("git_sync_status", args).dump(), c.expected);
    }
}

TEST_F(GitQueryTest, SyncStatusCountsOnlyDocsCommits) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    write(alice, ".project/docs/a.md", "a\n");
    commit_all(alice, "alice docs");
    write(alice, "README.md", "alice\n");
    commit_all(alice, "alice readme");
    git(alice, {"push", "-q"});
    write(bob, ".project/docs/b.md", "b\n");
    commit_all(bob, "bob docs");
    write(bob, "src/main.c", "int main;\n");
    commit_all(bob, "bob code");

    // Without a fetch bob does not know of alice's docs commit yet.
    const std::pair<bool, const char*> steps[] = {
        {false, R"({"branch":"main","upstream":"origin/main","ahead":1,"behind":0,"fetched":false,"fetch_error":null})"},
        {true, R"({"branch":"main","upstream":"origin/main","ahead":1,"behind":1,"fetched":true,"fetch_error":null})"},
    };
    for (const auto& [fetch, expected] : steps) {
        Json args = root(bob);
        args["fetch"] = fetch;
        EXPECT_EQ(ok("git_sync_status", args).dump(), expected);
    }
}

TEST_F(GitQueryTest, SyncStatusFoldsAFailedFetchIntoTheRecord) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/a.md", "a\n");
    commit_all(repo, "local");
    git(repo, {"remote", "set-url", "origin", (tmp_ / "gone.git").string()});
    Json args = root(repo);
    args["fetch"] = true;
    Json s = ok("git_sync_status", args);
    EXPECT_EQ(s["branch"], "main");
    EXPECT_EQ(s["upstream"], "origin/main");
    EXPECT_EQ(s["ahead"], 1);
    EXPECT_EQ(s["behind"], 0);
    EXPECT_EQ(s["fetched"], false);
    ASSERT_TRUE(s["fetch_error"].is_string());
    std::string msg = s["fetch_error"];
    EXPECT_EQ(msg.rfind("git fetch --quiet: fatal: ", 0), 0u) << msg;
}

TEST_F(GitQueryTest, MergeStateTellsAMergeFromAConflictedReturnOfSetAsideChanges) {
    std::string seed = seeded_clone();
    // Two commits that change the page's one line, on a branch and on main.
    auto clash = [&](const std::string& repo) {
        git(repo, {"checkout", "-q", "-b", "other"});
        write(repo, ".project/docs/index.md", "# Other\n");
        commit_all(repo, "other");
        git(repo, {"checkout", "-q", "main"});
        write(repo, ".project/docs/index.md", "# Main\n");
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> setup;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"clean", [](const std::string&) {}, R"({"in_progress":false,"conflicting_files":[],"set_aside":false})"},
        {"set aside without a conflict",
         [&](const std::string& r) {
             write(r, "README.md", "mine\n");
             git(r, {"stash", "-q"});
         },
         R"({"in_progress":false,"conflicting_files":[],"set_aside":false})"},
        {"merge in progress",
         [&](const std::string& r) {
             clash(r);
             commit_all(r, "main");
             EXPECT_FALSE(git_ok(r, {"merge", "-q", "other"}));
         },
         R"({"in_progress":true,"conflicting_files":[".project/docs/index.md"],"set_aside":false})"},
        {"return of set-aside changes in conflict",
         [&](const std::string& r) {
             clash(r);
             git(r, {"stash", "-q"});
             git(r, {"merge", "-q", "other"});
             EXPECT_FALSE(git_ok(r, {"stash", "pop"}));
         },
         R"({"in_progress":false,"conflicting_files":[".project/docs/index.md"],"set_aside":true})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string repo = clone("case" + std::to_string(n++));
        c.setup(repo);
        EXPECT_EQ(ok("git_merge_state", root(repo)).dump(), c.expected);
    }
}

// It runs when a window opens and after every flow: outside a conflict it stays one cheap call.
TEST_F(GitQueryTest, MergeStateOutsideAConflictRunsGitOnceAtMost) {
    std::string repo = seeded_clone();
    const fs::path calls = tmp_ / "git-calls";
    write(tmp_.string(), "bin/git",
          "#!/bin/sh\necho \"$*\" >>'" + calls.string() + "'\nPATH='" + std::getenv("PATH") + "' exec git \"$@\"\n");
    fs::permissions(tmp_ / "bin/git", fs::perms::owner_all);
    test::EnvGuard env;
    env.set("PATH", (tmp_ / "bin").string());
    EXPECT_EQ(ok("git_merge_state", root(repo)).dump(), R"({"in_progress":false,"conflicting_files":[],"set_aside":false})");
    std::string ran = fs::exists(calls) ? read(tmp_.string(), "git-calls") : "";
    EXPECT_LE(std::count(ran.begin(), ran.end(), '\n'), 1) << ran;
}

}  // namespace
}  // namespace docs::testing
