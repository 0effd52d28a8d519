// Projects that are not the top of an ordinary repository: a sub-folder of one,
// and a linked working tree (whose ".git" is a file).
#include "support/git_fixture.h"

namespace docs::testing {
namespace {

class GitLayoutTest : public GitFixture {
protected:
    // A repository whose top level has its own docs and whose "web site" folder is the project.
    std::string seeded_with_site(const std::string& name) {
        std::string dir = clone(name);
        write(dir, ".project/docs/index.md", "# Top\n");
        write(dir, "web site/.project/docs/index.md", "# Site\n");
        write(dir, "README.md", "readme\n");
        commit_all(dir, "initial");
        git(dir, {"push", "-q", "-u", "origin", "main"});
        return dir;
    }
    static std::string site(const std::string& repo) { return repo + "/web site"; }
};

TEST_F(GitLayoutTest, SubFolderStatusAndCountsSeeOnlyItsOwnDocs) {
    std::string repo = seeded_with_site("alice");
    write(repo, "web site/.project/docs/index.md", "# Site changed\n");
    write(repo, "web site/.project/docs/été plan.md", "new\n");
    write(repo, ".project/docs/index.md", "# Top changed\n");

    Json status = ok("git_status", root(site(repo)));
    EXPECT_EQ(status.dump(),
              R"([{"rel_path":"index.md","code":" M"},{"rel_path":"été plan.md","code":"??"}])");

    Json commit = root(site(repo));
    commit["message"] = "site docs";
    ok("git_commit", commit);
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), " M .project/docs/index.md\n");  // the other docs stay unstaged
    git(repo, {"commit", "-q", "-am", "top docs"});

    Json sync = root(site(repo));
    sync["fetch"] = false;
    EXPECT_EQ(ok("git_sync_status", sync).dump(),
              R"({"branch":"main","upstream":"origin/main","ahead":1,"behind":0,"fetched":false,"fetch_error":null})");
}

TEST_F(GitLayoutTest, SubFolderConflictsAreNamedAndResolvedRelativeToTheProject) {
    std::string alice = seeded_with_site("alice");
    std::string bob = clone("bob");
    for (const auto& [who, repo] : {std::pair{"alice", alice}, std::pair{"bob", bob}}) {
        write(repo, "web site/.project/docs/index.md", std::string("# ") + who + "\n");
        write(repo, "README.md", std::string(who) + "\n");
        commit_all(repo, who);
    }
    git(alice, {"push", "-q"});

    EXPECT_EQ(git_error("git_pull", root(site(bob))).dump(),
              R"({"kind":"merge_conflict","files":["../README.md",".project/docs/index.md"]})");
    EXPECT_EQ(ok("git_merge_state", root(site(bob))).dump(),
              R"({"in_progress":true,"conflicting_files":["../README.md",".project/docs/index.md"],"set_aside":false})");

    for (const auto& [path, side] : {std::pair{"../README.md", "cloud"}, std::pair{".project/docs/index.md", "mine"}}) {
        Json keep = root(site(bob));
        keep["path"] = path;
        keep["side"] = side;
        ok("git_keep_side", keep);
    }
    EXPECT_EQ(read(bob, "README.md"), "alice\n");
    EXPECT_EQ(read(bob, "web site/.project/docs/index.md"), "# bob\n");
    EXPECT_NE(ok("git_commit_merge", root(site(bob))), "nothing to commit");
    EXPECT_EQ(git(bob, {"status", "--porcelain"}), "");
}

TEST_F(GitLayoutTest, SubFolderLocalChangesCheckNamesFilesFromTheProject) {
    std::string repo = seeded_with_site("alice");
    write(repo, "notes.txt", "scratch\n");
    write(repo, "web site/.project/docs/draft.md", "draft\n");
    EXPECT_EQ(git_error("git_pull", root(site(repo))).dump(),
              R"({"kind":"working_tree_dirty","files":["../notes.txt",".project/docs/draft.md"],)"
              R"("message":"Local changes would be overwritten by merge"})");
}

TEST_F(GitLayoutTest, LinkedWorkingTreeFindsItsMergeWhereGitKeepsIt) {
    std::string main_tree = seeded_clone("alice");
    std::string wt = (tmp_ / "wt").string();
    git(main_tree, {"worktree", "add", "-q", "-b", "feature", wt});
    ASSERT_TRUE(fs::is_regular_file(fs::path(wt) / ".git"));

    write(wt, ".project/docs/index.md", "# Feature\n");
    EXPECT_EQ(ok("git_status", root(wt)).dump(), R"([{"rel_path":"index.md","code":" M"}])");
    Json commit = root(wt);
    commit["message"] = "feature";
    ok("git_commit", commit);

    write(main_tree, ".project/docs/index.md", "# Main\n");
    commit_all(main_tree, "main");
    EXPECT_FALSE(git_ok(wt, {"merge", "--no-edit", "main"}));

    EXPECT_EQ(ok("git_merge_state", root(wt)).dump(),
              R"({"in_progress":true,"conflicting_files":[".project/docs/index.md"],"set_aside":false})");
    EXPECT_EQ(ok("git_merge_state", root(main_tree))["in_progress"], false);  // the other tree is not merging

    write(wt, ".project/docs/index.md", "# Both\n");
    Json add = root(wt);
    add["paths"] = {".project/docs/index.md"};
    ok("git_add", add);
    EXPECT_NE(ok("git_commit_merge", root(wt)), "nothing to commit");
    EXPECT_EQ(ok("git_merge_state", root(wt))["in_progress"], false);
}

}  // namespace
}  // namespace docs::testing
