/*
 * Checks which folders are accepted as projects, how the first docs page is written, and how paths
 * from callers are resolved and kept inside the docs folder. The fixture gives each test a
 * temporary tree with a git repository in it, and a derived fixture adds a docs folder with links
 * that lead inside and outside. Results are compared with paths built from the temporary root,
 * which works only while that root is itself free of links. One test goes through the dispatcher
 * to show that opening a project also opens the asset scope for its docs folder.
 */
#include "core/docs/project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/docs/asset_scope.h"
#include "core/base/errors.h"
#include "support/command_table.h"
#include "support/errors.h"
#include "support/temp_tree.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::TempTree;

using test::error_of;

// The system's text for ENOENT, expected after a prefix that names the step that failed.
constexpr const char* kNoEntry = "No such file or directory (os error 2)";
// realpath(3) would stop at the NUL and resolve a different, shorter path.
constexpr const char* kNul = "file name contained an unexpected NUL byte";

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The search for a git root climbs through all ancestors, so inside a working tree even
        // the folders meant to be outside git would pass as projects.
        if (git_worktree_root(t.root())) GTEST_SKIP() << "the temp folder lies inside a git working tree";
        repo = test::make_repo(t, "repo");
    }
    TempTree t;
    fs::path repo;
};

TEST_F(ProjectTest, ValidateRejectsWhatIsNotAProject) {
    t.write("file.txt", "x");
    t.mkdir("plain");
    // The last path is a valid project followed by a NUL; cut off there, it would be accepted. The
    // `s` suffix keeps the NUL and what follows it in the string.
    for (std::string path : {(t / "file.txt").string(), (t / "missing").string(), (t / "plain").string(),
                             (repo / "README.md").string(), std::string(), repo.string() + "\0/elsewhere"s})
        EXPECT_EQ(validate_project(path), std::nullopt) << path;
}

TEST_F(ProjectTest, ValidateKeepsTheChosenFolderAndResolvesLinks) {
    t.mkdir("repo/sub/.project/docs");
    fs::create_directory_symlink(repo / "sub", t / "link-to-sub");
    // Here the docs folder itself is a link to a folder outside the repository.
    fs::create_directory_symlink(t.mkdir("elsewhere-docs"), t.mkdir("repo/linked/.project") / "docs");

    struct Case {
        fs::path given;
        fs::path root;
        bool has_docs;
    } cases[] = {
        {repo, repo, false},
        {repo / "sub", repo / "sub", true},  // the chosen folder, not the top of the repository
        {t / "link-to-sub", repo / "sub", true},
        {repo / "sub" / ".." / "sub" / ".", repo / "sub", true},
        {repo / "linked", repo / "linked", true},  // docs folder reached through a link still counts
    };
    // Name and root come from the resolved path, so "link-to-sub" is shown as "sub". The top of
    // the repository reports no docs although its sub-folder has some.
    for (const auto& c : cases) {
        auto info = validate_project(c.given.string());
        ASSERT_TRUE(info) << c.given;
        EXPECT_EQ(info->root, c.root.string());
        EXPECT_EQ(info->display_name, c.root.filename().string());
        EXPECT_EQ(info->has_docs, c.has_docs) << c.given;
    }
}

TEST_F(ProjectTest, ValidateAcceptsLinkedWorkingTree) {
    test::git(repo, {"worktree", "add", "-q", (t / "wt").string()});
    // Confirms the point of the test: in a linked working tree ".git" is a file, so looking for a
    // folder of that name would miss it.
    ASSERT_TRUE(fs::is_regular_file(t / "wt" / ".git"));
    t.mkdir("wt/docs-sub");
    for (fs::path p : {t / "wt", t / "wt" / "docs-sub"}) {
        auto info = validate_project(p.string());
        ASSERT_TRUE(info) << p;
        EXPECT_EQ(info->root, p.string());
    }
}

TEST_F(ProjectTest, InitDocsWritesTheFirstPageOnce) {
    fs::path site = t.mkdir("repo/My Site");
    ProjectInfo info = init_docs(site.string()).value();
    EXPECT_EQ(to_json(info).dump(),
              Json({{"root", site.string()}, {"display_name", "My Site"}, {"has_docs", true}}).dump());
    // The whole page is compared, with the folder name used both as title and as heading.
    const std::string page =
        "---\ntitle: My Site\nicon: book-open\n---\n\n# My Site\n\n"
        "Welcome to your project documentation. Anything you write in this folder shows up in the sidebar — "
        "start with this page or add new `.md` files alongside it.\n";
    fs::path index = site / ".project/docs/index.md";
    EXPECT_EQ(test::read_file(index), page);

    // Stands for the user's own edits, which a second call must refuse to overwrite.
    t.write("repo/My Site/.project/docs/index.md", "edited\n");
    EXPECT_EQ(error_of([&] { return init_docs(site.string()); }), "Docs already initialized — .project/docs/index.md exists");
    EXPECT_EQ(test::read_file(index), "edited\n");
    EXPECT_TRUE(validate_project(site.string())->has_docs);
}

TEST_F(ProjectTest, InitDocsFailures) {
    t.mkdir("plain");
    EXPECT_EQ(error_of([&] { return init_docs((t / "plain").string()); }), "Not inside a git working tree");
    // The git check has to come before any folder is created.
    EXPECT_FALSE(fs::exists(t / "plain/.project"));

    EXPECT_EQ(error_of([&] { return init_docs((t / "missing").string()); }), std::string("invalid project_root: ") + kNoEntry);

    // A file where the ".project" folder belongs makes creating the docs folder fail with ENOTDIR.
    t.write("repo/filed/.project", "not a folder");
    EXPECT_EQ(error_of([&] { return init_docs((repo / "filed").string()); }),
              "create docs dir: Not a directory (os error 20)");

    // A dangling link where the page would go is not written through.
    t.mkdir("repo/dangling/.project/docs");
    // A check that follows the link would find nothing and the write would then create outside.md,
    // so the link itself has to count as an existing page.
    fs::create_symlink(t / "outside.md", repo / "dangling/.project/docs/index.md");
    EXPECT_EQ(error_of([&] { return init_docs((repo / "dangling").string()); }),
              "Docs already initialized — .project/docs/index.md exists");
    EXPECT_FALSE(fs::exists(t / "outside.md"));
}

TEST_F(ProjectTest, InitDocsFillsAnExistingDocsFolderWithoutIndex) {
    // The docs folder exists but has no index.md; what blocks a second call is the page, not the
    // folder.
    t.write("repo/.project/docs/guide.md", "# Guide\n");
    EXPECT_TRUE(init_docs(repo.string()).value().has_docs);
    EXPECT_TRUE(fs::is_regular_file(repo / ".project/docs/index.md"));
    EXPECT_EQ(test::read_file(repo / ".project/docs/guide.md"), "# Guide\n");
}

TEST_F(ProjectTest, CommandsOpenTheAssetScopeForProjectsWithDocs) {
    test::CommandTable table;
    Dispatcher& d = table.dispatcher;
    AssetScope& scope = table.services.asset_scope;

    fs::path image = t.write("repo/.project/docs/_assets/a.png", "png");
    t.write("secret.txt", "secret");
    // Sits inside the folder that will be opened but points out of it, so it must be judged by its
    // target.
    fs::create_symlink(t / "secret.txt", repo / ".project/docs/_assets/leak.png");

    // Nothing can be resolved until a project has been validated.
    EXPECT_EQ(scope.resolve(image.string()), std::nullopt);
    Outcome out = d.call_wait("validate_project", {{"path", repo.string()}});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value["has_docs"], true);
    EXPECT_EQ(scope.resolve(image.string()), image);
    // The path is normalised before it is compared, so a ".." that stays inside is allowed.
    EXPECT_EQ(scope.resolve((repo / ".project/docs/_assets/../_assets/a.png").string()), image);
    EXPECT_EQ(scope.resolve((repo / ".project/docs/_assets/leak.png").string()), std::nullopt);
    EXPECT_EQ(scope.resolve((repo / ".project/docs/../../secret.txt").string()), std::nullopt);
    EXPECT_EQ(scope.resolve((repo / "README.md").string()), std::nullopt);

    // A path that is no project is answered with null, not with an error.
    EXPECT_EQ(d.call_wait("validate_project", {{"path", (t / "missing").string()}}).value, nullptr);

    // A second project that was never validated, so it is `init_docs` alone that opens the scope
    // here.
    fs::path other = test::make_repo(t, "other");
    out = d.call_wait("init_docs", {{"projectRoot", other.string()}});
    ASSERT_TRUE(out.ok) << out.value;
    EXPECT_TRUE(scope.resolve((other / ".project/docs/index.md").string()));
}

// The shared path operations every file command relies on.
class PathRulesTest : public ProjectTest {
protected:
    void SetUp() override {
        // When the base skips, only its own SetUp returns early; the lines below still run inside
        // the temporary tree, and the test body is then left out.
        ProjectTest::SetUp();
        docs_root = t.mkdir("repo/.project/docs");
        t.mkdir("repo/.project/docs/guides/deep");
        // Real folders beside the docs root, so "../x" and "../docs2" fail for escaping and not
        // for being missing; "docs2" also begins with the root's own name.
        t.mkdir("repo/.project/x");
        t.mkdir("repo/.project/docs2");
        fs::create_directory_symlink(t.mkdir("outside"), docs_root / "out-link");
        fs::create_directory_symlink(docs_root / "guides", docs_root / "in-link");
    }
    fs::path docs_root;
};

TEST_F(PathRulesTest, ResolveRoots) {
    // The project is given through a link, and both roots must come back as real paths.
    fs::create_directory_symlink(repo, t / "repo-link");
    Roots r = resolve_roots((t / "repo-link").string()).value();
    EXPECT_EQ(r.project, repo);
    EXPECT_EQ(r.docs, docs_root);

    EXPECT_EQ(error_of([&] { return resolve_roots((t / "nope").string()); }), std::string("invalid project_root: ") + kNoEntry);
    // An empty path is an error and does not fall back to the current folder.
    EXPECT_EQ(error_of([&] { return resolve_roots(""); }), std::string("invalid project_root: ") + kNoEntry);
    EXPECT_EQ(error_of([&] { return resolve_roots(repo.string() + "\0/x"s); }), std::string("invalid project_root: ") + kNul);
    fs::path bare = test::make_repo(t, "bare-project");
    EXPECT_EQ(error_of([&] { return resolve_roots(bare.string()); }), std::string("missing .project/docs: ") + kNoEntry);
}

TEST_F(PathRulesTest, ParentDirIsConfinedToTheDocsRoot) {
    struct Case {
        std::string rel;
        std::string dir_or_error;  // relative to the docs root ("" = the root itself), or the error
        bool ok;
    } cases[] = {
        {"", "", true},
        {".", "", true},
        {"  /guides/ ", "guides", true},
        {"//guides//deep/", "guides/deep", true},
        {"guides/..", "", true},
        {"in-link", "guides", true},
        {"/x", std::string("parent dir not found: ") + kNoEntry, false},  // never the file system root
        {"missing", std::string("parent dir not found: ") + kNoEntry, false},
        {"../x", "parent escapes docs root", false},
        {"../docs2", "parent escapes docs root", false},
        {"guides/../../..", "parent escapes docs root", false},
        {"out-link", "parent escapes docs root", false},
        {"guides\0"s, std::string("parent dir not found: ") + kNul, false},
        {"guides/deep\0/../../../.."s, std::string("parent dir not found: ") + kNul, false},
    };
    // "in-link" comes back as the folder it points to, "guides". "guides/../../.." climbs from
    // guides to the docs root, to .project and to the project, so it escapes. "guides/deep"
    // followed by a NUL would pass if it were cut there, so it has to fail as a whole.
    for (const auto& c : cases) {
        if (c.ok) {
            ParentDir p = resolve_parent_dir(repo.string(), c.rel).value();
            // The root is compared without joining, because appending an empty path adds a
            // trailing separator and the two would differ.
            EXPECT_EQ(p.dir, c.dir_or_error.empty() ? docs_root : docs_root / c.dir_or_error) << c.rel;
            EXPECT_EQ(p.docs_root, docs_root);
        } else {
            EXPECT_EQ(error_of([&] { return resolve_parent_dir(repo.string(), c.rel); }), c.dir_or_error) << c.rel;
        }
    }
    EXPECT_EQ(error_of([&] { return resolve_parent_dir(repo.string() + "\0"s, "guides"); }),
              std::string("invalid project_root: ") + kNul);
}

TEST(PathRules, ContainmentIsByWholeComponents) {
    struct Case {
        const char* p;
        const char* root;
        bool inside;
    } cases[] = {
        {"/a/docs", "/a/docs", true},   {"/a/docs/x/y.md", "/a/docs", true},
        {"/a/docs2", "/a/docs", false}, {"/a/doc", "/a/docs", false},
        {"/a", "/a/docs", false},       {"/anything", "/", true},
    };
    // "/a/docs2" begins with the text "/a/docs" yet is a different folder, so a plain prefix
    // comparison would be wrong; the root counts as inside itself.
    for (const auto& c : cases) EXPECT_EQ(is_within(c.p, c.root), c.inside) << c.p << " in " << c.root;
}

TEST(PathRules, RelativeOutput) {
    // Works on the text of the paths alone; these folders need not exist.
    EXPECT_EQ(rel_output("/p/docs/guides/a.md", "/p/docs").value(), "guides/a.md");
    EXPECT_EQ(rel_output("/p/docs/guides", "/p/docs").value(), "guides");
    EXPECT_EQ(rel_output("/p/docs", "/p/docs").value(), "");
    // Backslashes become slashes in the output, and below, a byte that is not valid UTF-8 becomes
    // U+FFFD, so the result can be sent as text.
    EXPECT_EQ(rel_output("/p/docs/a\\b.md", "/p/docs").value(), "a/b.md");
    EXPECT_EQ(rel_output("/p/docs/caf\xff.md", "/p/docs").value(), "caf\xEF\xBF\xBD.md");
    EXPECT_EQ(error_of([] { return rel_output("/p/docs2/a.md", "/p/docs"); }), "rel-path compute failed: prefix not found");
}

TEST(PathRules, DisplayName) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/me/My Site", "My Site"}, {"/home/me/site/", "site"}, {"/home/me/site/.", "site"},
        {"/", "project"},                {"/home/..", "project"},    {"/x/bad\xff", "project"},
        {"/x/café", "café"},
    };
    // The last real component is used, past a trailing slash or "."; with none, with ".." or with
    // invalid UTF-8 the name falls back to "project".
    for (const auto& c : cases) EXPECT_EQ(display_name(c.path), c.name) << c.path;
}

TEST_F(ProjectTest, GitWorkingTreeRootIsTheNearestAncestorWithGit) {
    fs::path deep = t.mkdir("repo/a/b/c");
    EXPECT_EQ(git_worktree_root(deep), repo);
    EXPECT_EQ(git_worktree_root(repo), repo);

    // A nested repository is nearer; a ".git" of any type counts, a dangling link does not.
    t.write("repo/a/.git", "gitdir: elsewhere\n");
    // The file's content is not a usable git link, so it is the presence of ".git" that counts.
    EXPECT_EQ(git_worktree_root(deep), repo / "a");
    fs::create_symlink(t / "nowhere", repo / "a/b/.git");
    EXPECT_EQ(git_worktree_root(deep), repo / "a");
    // A link that does resolve counts, which makes the deepest folder its own root.
    fs::create_directory_symlink(repo / ".git", repo / "a/b/c/.git");
    EXPECT_EQ(git_worktree_root(deep), deep);

    EXPECT_EQ(git_worktree_root(t.mkdir("plain/x")), std::nullopt);
}

}  // namespace
}  // namespace docs
