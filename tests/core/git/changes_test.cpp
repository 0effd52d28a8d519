// git_add, git_commit, git_commit_merge, git_push, git_pull, git_reset_to_remote, the
// stash commands and conflict resolution, between clones of one bare "cloud" repository.
#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include "support/git_fixture.h"

namespace docs::testing {
namespace {

// Each test sends commands through ok or git_error and then checks the repository with direct git
// calls and file reads, so a command's answer and its effect are verified separately. The helpers
// build the argument objects on top of root(repo). Tests about two people clone the shared cloud_
// repository as "alice" and "bob"; diverge must run before the pull that is meant to merge or
// clash. Errors are mostly compared as dumped text, which also pins the order of the keys.
class GitChangeTest : public GitFixture {
protected:
    Json commit_args(const std::string& repo, const std::string& message) {
        Json a = root(repo);
        a["message"] = message;
        return a;
    }
    Json paths_args(const std::string& repo, std::vector<std::string> paths) {
        Json a = root(repo);
        a["paths"] = paths;
        return a;
    }
    // The side is passed through unchecked, so the refusal test can also send values such as
    // "theirs" or an empty string.
    Json keep_args(const std::string& repo, const std::string& path, const std::string& side) {
        Json a = root(repo);
        a["path"] = path;
        a["side"] = side;
        return a;
    }
    // Lists the paths whose index entry differs from HEAD, one per line. An empty string therefore
    // means that a plain commit would have nothing to record.
    std::string staged(const std::string& repo) { return git(repo, {"diff", "--cached", "--name-only"}); }
    // Asks git_merge_state rather than git itself, so comparisons with this value also test how
    // the command lists and orders the paths.
    Json conflicts(const std::string& repo) { return ok("git_merge_state", root(repo))["conflicting_files"]; }

    // alice and bob both change index.md from the same start; alice has pushed.
    void diverge(const std::string& alice, const std::string& bob, const std::string& bob_file) {
        write(alice, ".project/docs/index.md", "# Alice\n");
        commit_all(alice, "alice");
        git(alice, {"push", "-q"});
        // The path given here decides what bob's next pull does. With index.md both commits change
        // the same page and the pull conflicts; with another path, such as bob.md, the histories
        // still diverge but merge without a clash.
        write(bob, bob_file, "# Bob\n");
        commit_all(bob, "bob");
    }
};

TEST_F(GitChangeTest, CommitRefusalsStageNothingOrNothingNew) {
    std::string repo = seeded_clone();
    // The message is valid here and the clone is unchanged, so the missing changes are the sole
    // reason to refuse.
    EXPECT_EQ(git_error("git_commit", commit_args(repo, "docs")).dump(),
              R"({"kind":"other","message":"no changes to commit"})");

    // From here on there is something to commit, which leaves the blank message as the only
    // possible ground for refusal.
    write(repo, ".project/docs/index.md", "# Changed\n");
    // White space is Unicode's: no-break, em and ideographic spaces are blank too.
    for (const std::string blank : {" \n\t ", "\u00A0\u00A0", " \u2003\u3000\u202F "}) {
        EXPECT_EQ(git_error("git_commit", commit_args(repo, blank)).dump(),
                  R"({"kind":"other","message":"commit message is empty"})");
    }
    // The message has to be checked before the docs folder is staged. Staging first would leave
    // index.md in the index after a refused commit.
    EXPECT_EQ(staged(repo), "");
}

TEST_F(GitChangeTest, CommitStagesTheDocsFolderAndKeepsTheMessage) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/index.md", "# Changed\n");
    write(repo, ".project/docs/new/page.md", "new\n");
    write(repo, "README.md", "staged by hand\n");
    write(repo, "notes.txt", "not staged\n");
    // Staged before the command runs: git_commit must take along what is already in the index,
    // although README.md lies outside the docs folder.
    git(repo, {"add", "README.md"});

    const std::string message = "  Publish: two pages\n\nWith a body.";
    Json hash = ok("git_commit", commit_args(repo, message));
    std::string short_head = git(repo, {"rev-parse", "--short", "HEAD"});
    // The command returns the bare short hash, while git's output ends in a newline, so the last
    // character is cut off before comparing.
    EXPECT_EQ(hash, short_head.substr(0, short_head.size() - 1));
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}), "  Publish: two pages\n");  // leading blanks kept
    EXPECT_EQ(git(repo, {"show", "--name-only", "--format=", "HEAD"}),
              ".project/docs/index.md\n.project/docs/new/page.md\nREADME.md\n");
    // The untracked file outside the docs folder is all that remains, so the commit neither staged
    // the whole tree nor left a docs page behind.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? notes.txt\n");
}

TEST_F(GitChangeTest, AddStagesTheGivenPathsAndAnEmptyListRunsNothing) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/a b.md", "a\n");
    write(repo, ".project/docs/c.md", "c\n");
    EXPECT_TRUE(ok("git_add", paths_args(repo, {".project/docs/a b.md"})).is_null());
    // c.md is new as well but was not in the list, so it must stay out of the index.
    EXPECT_EQ(staged(repo), ".project/docs/a b.md\n");
    // Glob characters in a name match that name only, even once the file is gone.
    write(repo, ".project/docs/[c].md", "bracketed\n");
    // Commits all three pages, which empties the staged list and makes c.md a tracked file that
    // the next step can edit.
    commit_all(repo, "bracketed");
    fs::remove(fs::path(repo) / ".project/docs/[c].md");
    // Read as a glob, "[c].md" matches "c.md". Editing that page makes a mistaken match visible,
    // because it would then be staged next to the deletion of the bracketed file.
    write(repo, ".project/docs/c.md", "c, edited\n");
    EXPECT_TRUE(ok("git_add", paths_args(repo, {".project/docs/[c].md"})).is_null());
    EXPECT_EQ(staged(repo), ".project/docs/[c].md\n");
    // Nothing to add: git is not even started, so a missing folder does not matter.
    EXPECT_TRUE(ok("git_add", paths_args((tmp_ / "missing").string(), {})).is_null());
}

TEST_F(GitChangeTest, PushReportsWhatWasPushedOrARejection) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");
    // Alice's push moved the cloud's branch to a commit bob does not have, so his push is not a
    // fast-forward. This error consists of the kind alone, without a message.
    EXPECT_EQ(git_error("git_push", root(bob)).dump(), R"({"kind":"push_rejected"})");

    write(alice, ".project/docs/more.md", "more\n");
    commit_all(alice, "more");
    // Alice already holds everything in the cloud, so her second push is a fast-forward. The
    // command returns only the destination line, without a trailing newline.
    EXPECT_EQ(ok("git_push", root(alice)), "To " + cloud_);
}

TEST_F(GitChangeTest, PushDeclinedByTheServerCarriesItsText) {
    std::string alice = seeded_clone("alice");
    const fs::path hook = fs::path(cloud_) / "hooks/pre-receive";
    // git runs this hook on the receiving side before any ref is updated. Its exit code 1 declines
    // the whole push, and its stderr reaches the pusher with the prefix "remote: ".
    write(cloud_, "hooks/pre-receive", "#!/bin/sh\necho 'main is protected: open a review instead' >&2\nexit 1\n");
    // git ignores a hook that is not executable, and the push would then succeed.
    fs::permissions(hook, fs::perms::owner_all);
    write(alice, ".project/docs/index.md", "# Alice\n");
    commit_all(alice, "alice");

    Json e = git_error("git_push", root(alice));
    // This kind differs from push_rejected, where the cloud has moved on and a pull helps. Here
    // the server's own words are what the user needs, so the message has to carry them.
    EXPECT_EQ(e["kind"], "push_refused") << e.dump();
    // The default keeps a missing message from throwing, so the checks below fail with readable
    // output instead.
    const std::string message = e.value("message", "");
    EXPECT_NE(message.find("remote: main is protected: open a review instead"), std::string::npos) << message;
    EXPECT_NE(message.find("[remote rejected] main -> main (pre-receive hook declined)"), std::string::npos) << message;
    // Pulling first changes nothing: the cloud has not moved on.
    EXPECT_EQ(ok("git_pull", root(alice)), "Already up to date.");
    EXPECT_EQ(git_error("git_push", root(alice))["kind"], "push_refused");
}

TEST_F(GitChangeTest, PullFastForwards) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    write(alice, ".project/docs/index.md", "# Alice\n");
    commit_all(alice, "alice");
    git(alice, {"push", "-q"});

    std::string summary = ok("git_pull", root(bob));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the summary holds commit hashes that differ from run to run.
    EXPECT_EQ(summary.rfind("Updating ", 0), 0u) << summary;
    EXPECT_EQ(read(bob, ".project/docs/index.md"), "# Alice\n");
    EXPECT_EQ(ok("git_pull", root(bob)), "Already up to date.");
}

// The pull needs a completely clean tree: an untracked file counts as much as an edit or a staged
// change, and its place inside or outside the docs folder does not matter.
TEST_F(GitChangeTest, PullRefusesLocalChangesAnywhereWithoutAskingTheRemote) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> setup;
        std::vector<std::string> files;
    };
    std::string seed = seeded_clone();
    const std::vector<Case> cases = {
        {"untracked file outside the docs", [&](const std::string& r) { write(r, "scratch.txt", "x"); }, {"scratch.txt"}},
        {"changed page", [&](const std::string& r) { write(r, ".project/docs/index.md", "x"); }, {".project/docs/index.md"}},
        {"staged rename lists the new path and the old one",
         [&](const std::string& r) { git(r, {"mv", "README.md", "READ ME.md"}); },
         {"READ ME.md", "README.md"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a clone of its own, case0, case1 and so on, so the dirt and the broken
        // remote of one case cannot reach the next.
        std::string repo = clone("case" + std::to_string(n++));
        c.setup(repo);
        // A remote that cannot be reached proves that no pull was tried.
        git(repo, {"remote", "set-url", "origin", (tmp_ / "gone.git").string()});
        // The keys are inserted in the order in which the command writes them, because the
        // comparison is between dumped strings.
        Json expected = Json::object();
        expected["kind"] = "working_tree_dirty";
        expected["files"] = c.files;
        expected["message"] = "Local changes would be overwritten by merge";
        EXPECT_EQ(git_error("git_pull", root(repo)).dump(), expected.dump());
    }
}

TEST_F(GitChangeTest, PullMergesDivergedHistories) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/bob.md");

    std::string summary = ok("git_pull", root(bob));
    EXPECT_FALSE(summary.empty());
    // Exactly one merge commit shows that the two histories were joined by a merge; a rebase would
    // give 0.
    EXPECT_EQ(git(bob, {"rev-list", "--count", "--merges", "HEAD"}), "1\n");
    EXPECT_EQ(read(bob, ".project/docs/index.md"), "# Alice\n");
    EXPECT_EQ(read(bob, ".project/docs/bob.md"), "# Bob\n");
    EXPECT_EQ(ok("git_merge_state", root(bob)).dump(),
              R"({"in_progress":false,"conflicting_files":[],"set_aside":false})");
}

TEST_F(GitChangeTest, PullConflictIsReportedAndCanBeConcluded) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");

    // The conflict comes back as an error, yet the merge stays open in the working tree, as the
    // state query that follows confirms.
    EXPECT_EQ(git_error("git_pull", root(bob)).dump(), R"({"kind":"merge_conflict","files":[".project/docs/index.md"]})");
    EXPECT_EQ(ok("git_merge_state", root(bob)).dump(),
              R"({"in_progress":true,"conflicting_files":[".project/docs/index.md"],"set_aside":false})");

    write(bob, ".project/docs/index.md", "# Both\n");
    // Staging the edited page is what marks it as resolved. While the index still holds unmerged
    // entries, git refuses to commit.
    ok("git_add", paths_args(bob, {".project/docs/index.md"}));
    Json hash = ok("git_commit_merge", root(bob));
    // Only the length is compared here: the extra character in git's output is its newline.
    EXPECT_EQ(hash.get<std::string>().size(), git(bob, {"rev-parse", "--short", "HEAD"}).size() - 1);
    EXPECT_EQ(git(bob, {"rev-list", "--count", "--merges", "HEAD"}), "1\n");
    EXPECT_EQ(ok("git_merge_state", root(bob))["in_progress"], false);
    // With no merge left to conclude the command succeeds with this text instead of failing, so
    // calling it twice does no harm.
    EXPECT_EQ(ok("git_commit_merge", root(bob)), "nothing to commit");
    EXPECT_EQ(ok("git_push", root(bob)), "To " + cloud_);
}

// Resolving every conflict to the local side leaves the index equal to HEAD; the merge must
// still be concluded, or push is refused and the next commit silently becomes the merge.
TEST_F(GitChangeTest, AMergeResolvedToTheLocalSideIsConcluded) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");
    EXPECT_EQ(git_error("git_pull", root(bob))["kind"], "merge_conflict");

    // This puts bob's version into the working file but leaves the index entry unmerged, so the
    // git_add that follows is still needed.
    git(bob, {"checkout", "--ours", ".project/docs/index.md"});
    ok("git_add", paths_args(bob, {".project/docs/index.md"}));
    // The index now equals HEAD although the merge is open. A check for staged changes alone would
    // therefore wrongly conclude that there is nothing to commit.
    EXPECT_EQ(staged(bob), "");
    Json hash = ok("git_commit_merge", root(bob));
    EXPECT_NE(hash, "nothing to commit");
    EXPECT_EQ(hash.get<std::string>() + "\n", git(bob, {"rev-parse", "--short", "HEAD"}));
    EXPECT_EQ(git(bob, {"rev-list", "--count", "--merges", "HEAD"}), "1\n");
    EXPECT_EQ(ok("git_merge_state", root(bob))["in_progress"], false);
    EXPECT_EQ(read(bob, ".project/docs/index.md"), "# Bob\n");
    EXPECT_EQ(ok("git_push", root(bob)), "To " + cloud_);
}

TEST_F(GitChangeTest, ResetToRemoteDropsLocalWorkButKeepsUntrackedFiles) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");
    git_error("git_pull", root(bob));  // leaves bob in a conflicted merge
    write(bob, "untracked.txt", "stays\n");

    EXPECT_EQ(ok("git_reset_to_remote", root(bob)), "origin/main");
    // Bob's own commit is gone from his branch: it now ends at the commit alice pushed, which his
    // failed pull had already fetched.
    EXPECT_EQ(head(bob), head(alice));
    EXPECT_EQ(read(bob, ".project/docs/index.md"), "# Alice\n");
    EXPECT_EQ(read(bob, "untracked.txt"), "stays\n");
    EXPECT_EQ(ok("git_merge_state", root(bob))["in_progress"], false);
}

TEST_F(GitChangeTest, ResetToRemoteWithoutUpstream) {
    std::string repo = seeded_clone();
    git(repo, {"checkout", "-q", "-b", "draft"});
    write(repo, ".project/docs/index.md", "# Draft\n");
    EXPECT_EQ(git_error("git_reset_to_remote", root(repo)).dump(), R"({"kind":"no_upstream"})");
    // The refusal must come before anything is discarded, so the uncommitted draft has to survive
    // it.
    EXPECT_EQ(read(repo, ".project/docs/index.md"), "# Draft\n");
}

TEST_F(GitChangeTest, StashSetsAsideOnlyTheGivenPathsAndBringsThemBack) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/guide.md", "guide\n");
    commit_all(repo, "guide");
    write(repo, ".project/docs/index.md", "# Draft\n");
    write(repo, ".project/docs/guide.md", "guide draft\n");
    write(repo, ".project/docs/new.md", "new\n");
    write(repo, ".project/docs/*.md", "a name with a star\n");

    // guide.md is also changed but is left out on purpose. Taken as a pattern, "*.md" would match
    // it and set it aside too. new.md is untracked, so the stash has to cover untracked files as
    // well.
    Json push = paths_args(repo, {".project/docs/index.md", ".project/docs/new.md", ".project/docs/*.md"});
    push["message"] = "  ";
    EXPECT_EQ(ok("git_stash_push", push), true);
    EXPECT_EQ(read(repo, ".project/docs/index.md"), "# Home\n");
    EXPECT_FALSE(fs::exists(fs::path(repo) / ".project/docs/new.md"));
    EXPECT_EQ(read(repo, ".project/docs/guide.md"), "guide draft\n");  // not among the paths
    std::string list = git(repo, {"stash", "list", "--format=%s"});
    EXPECT_EQ(list.rfind("WIP on main", 0), 0u) << list;  // blank message: git's own

    EXPECT_TRUE(ok("git_stash_pop", root(repo)).is_null());
    EXPECT_EQ(read(repo, ".project/docs/index.md"), "# Draft\n");
    EXPECT_EQ(read(repo, ".project/docs/new.md"), "new\n");
    // An empty list shows that the pop removed the entry once its changes were back.
    EXPECT_EQ(git(repo, {"stash", "list"}), "");
}

// A name that is not UTF-8 has no exact text form; it must never come back as another path.
TEST_F(GitChangeTest, PullRefusesANameThatIsNotUtf8WithoutNamingAWrongPath) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/caf\xE9.md", "latin-1 name\n");
    Json e = git_error("git_pull", root(repo));
    // The file still blocks the pull even though the list is empty, so a caller must go by the
    // kind and not by the number of files.
    EXPECT_EQ(e.dump(),
              R"({"kind":"working_tree_dirty","files":[],"message":"Local changes would be overwritten by merge"})");
    write(repo, ".project/docs/caf\xC3\xA9.md", "utf-8 name\n");
    // Both files are present now, but only the one whose name is valid UTF-8 is listed.
    EXPECT_EQ(git_error("git_pull", root(repo))["files"], Json::array({".project/docs/caf\xC3\xA9.md"}));
}

TEST_F(GitChangeTest, StashWithNothingToSetAsideAndWithAMessage) {
    std::string repo = seeded_clone();
    Json push = paths_args(repo, {});
    push["message"] = "Before pull";
    // With no changes the command answers false instead of failing, so a caller can tell that
    // there is no new entry to pop later.
    EXPECT_EQ(ok("git_stash_push", push), false);

    write(repo, "README.md", "changed\n");
    // The same empty path list now sets README.md aside, so here it means every change. That is
    // the opposite of git_add, where an empty list does nothing.
    EXPECT_EQ(ok("git_stash_push", push), true);
    EXPECT_EQ(git(repo, {"stash", "list", "--format=%s"}), "On main: Before pull\n");

    // A message of no-break spaces is blank: git names the entry itself.
    write(repo, "README.md", "changed again\n");
    push["message"] = "\u00A0\u00A0";
    EXPECT_EQ(ok("git_stash_push", push), true);
    // The first entry was not popped and is still in the stash, so -1 limits the output to the
    // newest one.
    EXPECT_EQ(git(repo, {"stash", "list", "-1", "--format=%s"}).rfind("WIP on main: ", 0), 0u);
}

TEST_F(GitChangeTest, StashPopThatClashesIsAConflict) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/index.md", "# Mine\n");
    Json push = paths_args(repo, {});
    push["message"] = "";
    // Setting the edit aside puts index.md back to its committed text, so the next commit changes
    // the same page from the same start and the pop has to clash.
    ok("git_stash_push", push);
    write(repo, ".project/docs/index.md", "# Theirs\n");
    commit_all(repo, "theirs");

    EXPECT_EQ(git_error("git_stash_pop", root(repo)).dump(),
              R"({"kind":"merge_conflict","files":[".project/docs/index.md"]})");
}

// Each file of a pull's conflict goes wholly to the side chosen, and only that file.
TEST_F(GitChangeTest, KeepSideResolvesAMergeFileByFileAndTheMergeConcludes) {
    std::string alice = seeded_clone("alice");
    // Names that begin with a dash would be read as options if a command passed them to git
    // unguarded.
    for (const char* f : {"src/app.txt", "src/gone.txt", "src/kept.txt", "-x*.txt", "-xy.txt"})
        write(alice, f, "base\n");
    commit_all(alice, "more files");
    git(alice, {"push", "-q"});
    std::string bob = clone("bob");
    // Both sides change these four files to different text, so each of them conflicts on its
    // content.
    for (const auto& [who, repo] : {std::pair{"alice", alice}, std::pair{"bob", bob}})
        for (const char* f : {".project/docs/index.md", "src/app.txt", "-x*.txt", "-xy.txt"})
            write(repo, f, std::string(who) + "\n");
    // Each side deletes a file the other one changes.
    git(alice, {"rm", "-q", "src/gone.txt"});
    write(alice, "src/kept.txt", "alice\n");
    git(bob, {"rm", "-q", "src/kept.txt"});
    write(bob, "src/gone.txt", "bob\n");
    commit_all(alice, "alice");
    commit_all(bob, "bob");
    git(alice, {"push", "-q"});
    EXPECT_EQ(git_error("git_pull", root(bob))["kind"], "merge_conflict");

    struct Case {
        const char* path;
        const char* side;
        std::optional<std::string> kept;  // nullopt: the side deleted the file
    };
    // "-x*.txt" is a glob matching "-xy.txt" too: only the literal name may be resolved.
    const std::vector<Case> cases = {
        {".project/docs/index.md", "mine", "bob\n"}, {"src/app.txt", "cloud", "alice\n"},
        {"src/gone.txt", "cloud", std::nullopt},     {"src/kept.txt", "mine", std::nullopt},
        {"-x*.txt", "mine", "bob\n"},                {"-xy.txt", "cloud", "alice\n"},
    };
    std::vector<std::string> remaining;
    for (const auto& c : cases) remaining.push_back(c.path);
    // The command is expected to list conflicts in byte order: "-" comes before "." and "." before
    // "s", so "-x*.txt" is first and "src/kept.txt" last.
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(conflicts(bob), remaining);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.side);
        EXPECT_TRUE(ok("git_keep_side", keep_args(bob, c.path, c.side)).is_null());
        remaining.erase(std::find(remaining.begin(), remaining.end(), c.path));
        // Checked after every step, so resolving one file must remove exactly that one from the
        // list. "-x*.txt" is resolved while "-xy.txt" is still open; a glob match would remove
        // both at once.
        EXPECT_EQ(conflicts(bob), remaining);
        if (c.kept) {
            EXPECT_EQ(read(bob, c.path), *c.kept);
            // ":path" names the ordinary index entry, which does not exist while the path is
            // unmerged. Reading it proves that the file was staged as well as written.
            EXPECT_EQ(git(bob, {"show", std::string(":") + c.path}), *c.kept);  // staged as resolved
        } else {
            // Choosing the side that deleted the file means deleting it, in the working tree and
            // in the index.
            EXPECT_FALSE(fs::exists(fs::path(bob) / c.path));
            EXPECT_EQ(git(bob, {"ls-files", "--", c.path}), "");
        }
    }

    EXPECT_NE(ok("git_commit_merge", root(bob)), "nothing to commit");
    EXPECT_EQ(git(bob, {"status", "--porcelain"}), "");
    EXPECT_EQ(ok("git_push", root(bob)), "To " + cloud_);
    // src/gone.txt and src/kept.txt are both missing because in each case the deleting side was
    // chosen: the cloud's for the first, bob's own for the second.
    EXPECT_EQ(git(cloud_, {"ls-tree", "-r", "--name-only", "main"}),
              "-x*.txt\n-xy.txt\n.project/docs/index.md\nREADME.md\nsrc/app.txt\n");
}

// A path is accepted only as the exact name that the conflict list gives. Other spellings of the
// same page, such as an absolute path or one through "../bob/", are refused just like patterns,
// and the message repeats the text as it was sent.
TEST_F(GitChangeTest, KeepSideRefusesAnythingButAConflictingPathAndASide) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");
    git_error("git_pull", root(bob));
    // The status together with the page's text, conflict markers included, captures what a refused
    // call might have altered.
    const std::string before = git(bob, {"status", "--porcelain"}) + read(bob, ".project/docs/index.md");

    struct Case {
        std::string repo, path, side, message;
    };
    const std::string page = ".project/docs/index.md";
    const std::vector<Case> cases = {
        {bob, "README.md", "mine", "not in conflict: README.md"},
        {bob, "../bob/" + page, "mine", "not in conflict: ../bob/" + page},
        {bob, bob + "/" + page, "mine", "not in conflict: " + bob + "/" + page},
        {bob, "*", "cloud", "not in conflict: *"},
        {bob, ".project/docs/*", "cloud", "not in conflict: .project/docs/*"},
        {bob, page, "theirs", "unknown side: theirs"},
        {bob, page, "", "unknown side: "},
        {alice, page, "mine", "not in conflict: " + page},  // no conflict at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.side);
        Json expected = {{"kind", "other"}, {"message", c.message}};
        EXPECT_EQ(git_error("git_keep_side", keep_args(c.repo, c.path, c.side)), expected);
    }
    EXPECT_EQ(git(bob, {"status", "--porcelain"}) + read(bob, ".project/docs/index.md"), before);
    EXPECT_EQ(git(alice, {"status", "--porcelain"}), "");
}

// Changes set aside before a pull come back onto what was pulled; when they clash, "mine"
// is the set-aside text and the return is concluded without a commit.
TEST_F(GitChangeTest, AConflictedReturnOfSetAsideChangesIsResolvedAndConcluded) {
    std::string alice = seeded_clone("alice");
    write(alice, ".project/docs/guide.md", "# Guide\n");
    commit_all(alice, "guide");
    git(alice, {"push", "-q"});
    std::string bob = clone("bob");
    write(bob, ".project/docs/index.md", "# Bob\n");
    write(bob, ".project/docs/guide.md", "# Bob's guide\n");
    write(bob, "README.md", "bob\n");  // returns without a clash
    Json push = paths_args(bob, {".project/docs/index.md", ".project/docs/guide.md", "README.md"});
    push["message"] = "Before pull";
    EXPECT_EQ(ok("git_stash_push", push), true);
    write(alice, ".project/docs/index.md", "# Alice\n");
    write(alice, ".project/docs/guide.md", "# Alice's guide\n");
    commit_all(alice, "alice");
    git(alice, {"push", "-q"});
    // Bob's changes are in the stash and he has no commit of his own, so this pull meets a clean
    // tree and simply fast-forwards.
    ok("git_pull", root(bob));

    const Json files = {".project/docs/guide.md", ".project/docs/index.md"};
    EXPECT_EQ(git_error("git_stash_pop", root(bob)), Json({{"kind", "merge_conflict"}, {"files", files}}));
    // A conflicted pop is not a merge, so in_progress stays false. set_aside is what tells a
    // caller that these conflicts come from returning changes and need the other way of
    // concluding.
    Json state = {{"in_progress", false}, {"conflicting_files", files}, {"set_aside", true}};
    EXPECT_EQ(ok("git_merge_state", root(bob)), state);
    // Concluding has to wait until every conflict is resolved; until then it reports the open
    // files in the same form as the pop did.
    EXPECT_EQ(git_error("git_conclude_set_aside", root(bob)), Json({{"kind", "merge_conflict"}, {"files", files}}));

    ok("git_keep_side", keep_args(bob, ".project/docs/index.md", "mine"));
    ok("git_keep_side", keep_args(bob, ".project/docs/guide.md", "cloud"));
    EXPECT_EQ(read(bob, ".project/docs/index.md"), "# Bob\n");
    EXPECT_EQ(read(bob, ".project/docs/guide.md"), "# Alice's guide\n");
    // set_aside turns false as soon as the last conflict is resolved, before the conclude call has
    // run.
    state = {{"in_progress", false}, {"conflicting_files", Json::array()}, {"set_aside", false}};
    EXPECT_EQ(ok("git_merge_state", root(bob)), state);
    // git leaves what returned cleanly staged after a conflicted return.
    EXPECT_EQ(staged(bob), ".project/docs/index.md\nREADME.md\n");

    EXPECT_TRUE(ok("git_conclude_set_aside", root(bob)).is_null());
    EXPECT_EQ(staged(bob), "");
    // The blank first column means not staged: concluding empties the index but keeps the texts,
    // so the changes are plain local edits again, as they were before they were set aside.
    EXPECT_EQ(git(bob, {"status", "--porcelain"}), " M .project/docs/index.md\n M README.md\n");
    EXPECT_EQ(read(bob, "README.md"), "bob\n");
    // git keeps the stash entry when a pop conflicts, so it has to be dropped separately.
    // Otherwise the same changes could be brought back a second time.
    EXPECT_EQ(git(bob, {"stash", "list"}), "");
    EXPECT_EQ(head(bob), head(alice));  // nothing committed
}

TEST_F(GitChangeTest, ConcludeSetAsideRefusesAMergeAndNothingSetAside) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    diverge(alice, bob, ".project/docs/index.md");
    write(bob, "README.md", "set aside\n");
    // Stashing leaves the tree clean, so the pull gets as far as the conflict. Bob then has an
    // open merge and a stash entry at once, and the open merge must decide the answer.
    git(bob, {"stash", "-q"});
    git_error("git_pull", root(bob));

    struct Case {
        std::string repo, message;
    };
    const std::vector<Case> cases = {
        {bob, "a merge is in progress: conclude it with a merge commit"},  // though something is set aside
        {clone("carol"), "nothing is set aside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto state = [&] { return git(c.repo, {"status", "--porcelain"}) + git(c.repo, {"stash", "list"}); };
        // Taken for each case just before the call, so that neither the files, the index nor the
        // stash may change through a refusal.
        const std::string before = state();
        EXPECT_EQ(git_error("git_conclude_set_aside", root(c.repo)), Json({{"kind", "other"}, {"message", c.message}}));
        EXPECT_EQ(state(), before);
    }
    // The refused call must not have ended the merge either.
    EXPECT_EQ(ok("git_merge_state", root(bob))["in_progress"], true);
}

// git's own staging inside `stash push` cannot name a path gone from both the index and the
// working tree; the pull's list names such paths, and setting them aside must still work.
TEST_F(GitChangeTest, AStagedRenameOrDeletionIsSetAsideForAPullAndComesBack) {
    std::string seed = seeded_clone("alice");
    write(seed, ".project/docs/guide.md", "# Guide\n");
    commit_all(seed, "guide");
    git(seed, {"push", "-q"});

    struct Case {
        const char* name;
        std::vector<std::string> change;  // git arguments
        Json listed;
        const char* published;  // name-status of the commit that publishes it afterwards
    };
    const std::vector<Case> cases = {
        {"rename",
         {"mv", ".project/docs/guide.md", ".project/docs/start.md"},
         {".project/docs/start.md", ".project/docs/guide.md"},
         "R100\t.project/docs/guide.md\t.project/docs/start.md\n"},
        {"deletion", {"rm", "-q", ".project/docs/guide.md"}, {".project/docs/guide.md"}, "D\t.project/docs/guide.md\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string repo = clone("case" + std::to_string(n));
        git(repo, c.change);
        // The number makes the text new in each case, so there is something to commit. The push
        // comes after the clone, which gives the pull something to fetch.
        write(seed, "README.md", "cloud " + std::to_string(n++) + "\n");
        commit_all(seed, "cloud");
        git(seed, {"push", "-q"});

        Json dirty = git_error("git_pull", root(repo));
        EXPECT_EQ(dirty["kind"], "working_tree_dirty");
        EXPECT_EQ(dirty["files"], c.listed);
        Json push = root(repo);
        // The list from the refused pull goes back unchanged as the paths to set aside. For the
        // rename it includes guide.md, which is by then in neither the index nor the working tree.
        push["paths"] = dirty["files"];
        push["message"] = "Before pull";
        EXPECT_EQ(ok("git_stash_push", push), true);
        EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
        ok("git_pull", root(repo));
        EXPECT_EQ(head(repo), head(seed));

        EXPECT_TRUE(ok("git_stash_pop", root(repo)).is_null());
        // The old name must stay gone after the pop; if it reappeared, the rename would have
        // turned into a copy.
        EXPECT_FALSE(fs::exists(fs::path(repo) / ".project/docs/guide.md"));
        ok("git_commit", commit_args(repo, c.name));
        // With -M git pairs a deletion with an addition, and R100 means identical content. The
        // commit must therefore hold both halves of the rename, or for the other case the deletion
        // itself.
        EXPECT_EQ(git(repo, {"show", "-M", "--name-status", "--format=", "HEAD"}), c.published);
    }
}

TEST_F(GitChangeTest, CommandsRunOffTheCallingThreadInCallOrder) {
    std::string repo = seeded_clone();
    write(repo, ".project/docs/index.md", "# Changed\n");
    // The callbacks fill these promises by reference, so both futures have to be waited for before
    // the test may return.
    std::promise<std::thread::id> commit_thread;
    std::promise<Outcome> status;
    dispatcher().call("git_commit", commit_args(repo, "first"), {},
                      [&](Outcome) { commit_thread.set_value(std::this_thread::get_id()); });
    // Queued straight away, without waiting for the commit. If it could overtake the commit, the
    // status would still list index.md as changed.
    dispatcher().call("git_status", root(repo), {}, [&](Outcome o) { status.set_value(std::move(o)); });

    EXPECT_NE(commit_thread.get_future().get(), std::this_thread::get_id());
    Outcome s = status.get_future().get();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.value, Json::array());  // the status ran after the commit
}

}  // namespace
}  // namespace docs::testing
