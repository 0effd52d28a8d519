/*
 * Drives the page operations against a real docs folder in a temporary project: slugs and number
 * prefixes first, then creating, moving and deleting pages, then the same work by command name
 * through the dispatcher. A page is `NN-name.md` and its children live beside it in `NN-name/`, so
 * one move can rename several pages and folders. Success is judged by the returned docs-relative
 * path and the files left on disk, failure by the exact error text. The tables of successful moves
 * build a new project for each row, while rows that must be refused share one project whose tree
 * has to come out unchanged.
 */
#include "core/docs/page_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/command_table.h"
#include "support/docs_store_fixture.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using test::DocsProject;
using test::error_of;
using test::with_temp_names;

// Appended to a prefix that names the failed step, so the expected messages include the system's
// text for ENOENT.
const std::string kNoEntry = test::kENOENT;


// ---------------------------------------------------------------- names

TEST(Names, Slugs) {
    // Each character that is not an ASCII letter or digit becomes one dash, and dashes are trimmed
    // at the ends but not merged inside: the comma and space in "Hello, World!" give
    // "hello--world". A two-byte letter counts once, so "é" plus the space gives the two dashes of
    // "caf--2-0". A title with nothing left becomes "untitled". "\xC3\x9C" is a separate literal
    // because the "be" of "ber" would otherwise be read as more hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"Getting Started", "getting-started"},
        {"Hello, World!", "hello--world"},
        {"\xC3\x9C" "ber uns", "ber-uns"},  // Über uns
        {"!!!", "untitled"},
        {"   ", "untitled"},
        {"  snake_case  Words ", "snake-case--words"},
        {"--Dashes--", "dashes"},
        {"Caf\xC3\xA9 2.0", "caf--2-0"},
    };
    for (const auto& [title, slug] : cases) EXPECT_EQ(slugify(title), slug) << title;
}

// The two helpers read prefixes differently: `next_order_prefix` counts an entry only when two
// characters that parse as a number stand before the dash, while `bare_name` strips a run of
// digits of any length.
TEST(Names, NextOrderPrefixAndBareName) {
    DocsProject p;
    struct Case {
        std::vector<std::string> entries;
        std::string prefix;
    };
    // The result is the highest prefix plus one, padded to two digits, and folders count as well
    // as pages: 01 and 02 give "03", 99 gives "100". "+7" parses as 7 and so gives "08", and
    // "index.md" has no number to count.
    const Case cases[] = {
        {{}, "01"},
        {{"01-intro.md", "02-setup/"}, "03"},
        {{"99-z.md"}, "100"},
        {{"+7-x.md", "index.md"}, "08"},
        {{"9-x.md", "1a-y.md", "12"}, "01"},  // not two digits then "-"
    };
    // Gives each row its own folder, f0, f1 and so on, so the entries of one row do not raise the
    // next row's number.
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "f" + std::to_string(n++);
        p.folder(folder);
        for (const auto& e : c.entries) {
            // A trailing slash marks a folder; `back()` needs a non-empty entry.
            if (e.back() == '/') p.folder(folder + "/" + e);
            else p.page(folder + "/" + e, "");
        }
        EXPECT_EQ(next_order_prefix(p.docs() / folder), c.prefix) << folder;
    }
    // A folder that does not exist is numbered like an empty one.
    EXPECT_EQ(next_order_prefix(p.docs() / "missing"), "01");
    // Digits are stripped only together with a dash right after them, and only once: "007-a-b"
    // keeps "a-b", while "2024" has no dash and "-x" has no digits, so both stay whole.
    const std::pair<std::string, std::string> bare[] = {
        {"03-setup", "setup"}, {"1-x", "x"}, {"100-x", "x"}, {"007-a-b", "a-b"},
        {"index", "index"},    {"2024", "2024"}, {"-x", "-x"}, {"1a-x", "1a-x"},
    };
    for (const auto& [stem, name] : bare) EXPECT_EQ(bare_name(stem), name) << stem;
}

// ---------------------------------------------------------------- create

TEST(Create, DocSubpageAndFolderNames) {
    DocsProject p;
    p.page("01-intro.md", "");
    p.folder("02-setup");
    // The title is trimmed before it is used for the slug, the front matter and the heading. The
    // page 01 and the folder 02 are both counted, which makes this one 03.
    EXPECT_EQ(create_doc(p.root(), "", "  Getting Started ").value(), "03-getting-started.md");
    EXPECT_EQ(p.text("03-getting-started.md"), "---\ntitle: \"Getting Started\"\n---\n\n# Getting Started\n");

    // Slashes around the parent are dropped. The quotes are escaped in the front matter, where the
    // title is a quoted string, but stay as typed in the heading; in the slug, the space and the
    // opening quote make two dashes.
    EXPECT_EQ(create_doc(p.root(), "/02-setup/", "Say \"hi\"").value(), "02-setup/01-say--hi.md");
    EXPECT_EQ(p.text("02-setup/01-say--hi.md"), "---\ntitle: \"Say \\\"hi\\\"\"\n---\n\n# Say \"hi\"\n");

    // Children go into the folder named like the page without ".md", which is created when needed.
    // The page guides/03-setup.md itself does not exist here, so its presence is not a condition.
    EXPECT_EQ(create_subpage(p.root(), " guides/03-setup.md ", "Hello, World!").value(), "guides/03-setup/01-hello--world.md");
    EXPECT_EQ(create_subpage(p.root(), "guides/03-setup.md", "\xC3\x9C" "ber uns").value(), "guides/03-setup/02-ber-uns.md");
    // "." stands for the docs root, where 01, 02 and 03 are taken; the folder "guides" made above
    // has no number and does not count.
    EXPECT_EQ(create_folder(p.root(), ".", "API Reference").value(), "04-api-reference");
    EXPECT_TRUE(fs::is_directory(p.docs() / "04-api-reference"));

    p.page("big/99-z.md", "");
    EXPECT_EQ(create_doc(p.root(), "big", "!!!").value(), "big/100-untitled.md");
    // "100-…" has no two-digit prefix, so the next page is numbered 100 again.
    EXPECT_EQ(error_of([&] { return create_doc(p.root(), "big", "untitled"); }), "file already exists: 100-untitled.md");
    // The same collision for folders: 99 is the highest two-digit prefix, so the new folder is
    // numbered 100 and meets the one already there.
    p.page("g/99-a.md", "");
    p.folder("g/100-api");
    EXPECT_EQ(error_of([&] { return create_folder(p.root(), "g", "API"); }), "folder already exists: 100-api");

    // Once spaces, slashes and ".md" are stripped nothing is left, and an empty parent must not
    // quietly mean the docs root.
    EXPECT_EQ(error_of([&] { return create_subpage(p.root(), " /.md/ ", "x"); }),
              "parent_doc_rel is empty — use create_doc for top-level pages");
    // Unlike `create_subpage`, `create_doc` does not make a missing parent folder.
    EXPECT_EQ(error_of([&] { return create_doc(p.root(), "nope", "x"); }), "parent dir not found: " + kNoEntry);
}

TEST(Create, NothingIsCreatedOutsideTheDocsRoot) {
    DocsProject p;
    // Lies three levels above the docs root, beside "proj", so "../../../outside" reaches it and a
    // missing check would leave files there.
    p.t.mkdir("outside");
    fs::create_symlink(p.t / "outside", p.docs() / "out");
    const std::string esc = "parent escapes docs root";
    // Covers both ways out, climbing with ".." and following a link that sits inside the docs
    // folder.
    const std::pair<std::string, std::string> parents[] = {
        {"../", esc},
        {"../../../outside", esc},
        {"out", esc},
        {"../../..//outside/", esc},
        // A leading "/" is stripped, so an absolute path names a folder below the docs root.
        {(p.t / "outside").string(), "parent dir not found: " + kNoEntry},
    };
    for (const auto& [rel, error] : parents) {
        EXPECT_EQ(error_of([&] { return create_doc(p.root(), rel, "x"); }), error) << rel;
        EXPECT_EQ(error_of([&] { return create_folder(p.root(), rel, "x"); }), error) << rel;
    }
    // Sub-pages are the harder case because their folder is created on demand, so the path has to
    // be judged before it exists: "out/new/deeper.md" continues past the link with names not yet
    // there, and "a/../../x.md" starts from a folder that is missing.
    for (const std::string rel : {"../x.md", "../../../outside/x.md", "out/x.md", "out/new/deeper.md",
                                  "a/../../x.md", "a/../../../../outside/x.md"}) {
        EXPECT_EQ(error_of([&] { return create_subpage(p.root(), rel, "x"); }), esc) << rel;
    }
    // The error text alone would not show a folder created before the refusal, so the disk is
    // checked too.
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
    EXPECT_EQ(p.tree(), (std::set<std::string>{"out"}));
    // The folder that "../x.md" would have made beside the docs root.
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/x"));
}

// ---------------------------------------------------------------- move

TEST(Move, RenumbersWithChildrenFoldersFollowingTheirPages) {
    // `pos` is an index into the destination's listed pages; a value past the end appends.
    // `result` is the moved page's path after all renaming is done.
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;  // page -> text ("" entries ending in / are folders)
        std::string src, dest;
        std::uint64_t pos;
        std::string result;
        std::map<std::string, std::string> after;
    };
    // In the first row, c goes to index 0, so the order c, a, b is numbered 01, 02, 03 and the
    // folder 01-a turns into 02-a along with its page. Position 5 in a root of two pages gives 03.
    // When 01-a moves into 02-b, the source level closes its gap and 02-b becomes 01-b, so the
    // result has to be 01-b/02-a.md and not the path that was asked for.
    const Case cases[] = {
        {"within a folder to the front",
         {{"01-a.md", "A"}, {"02-b.md", "B"}, {"03-c.md", "C"}, {"01-a/01-x.md", "AX"}, {"03-c/01-y.md", "CY"}},
         "03-c.md", "", 0, "01-c.md",
         {{"01-c.md", "C"}, {"01-c/01-y.md", "CY"}, {"02-a.md", "A"}, {"02-a/01-x.md", "AX"}, {"03-b.md", "B"}}},
        {"across folders; the source folder is numbered again",
         {{"01-r.md", "R"}, {"02-s.md", "S"}, {"a/01-x.md", "X"}, {"a/01-x/01-k.md", "K"}, {"a/02-y.md", "Y"},
          {"a/03-z.md", "Z"}},
         "a/01-x.md", "/", 5, "03-x.md",
         {{"01-r.md", "R"}, {"02-s.md", "S"}, {"03-x.md", "X"}, {"03-x/01-k.md", "K"}, {"a/01-y.md", "Y"},
          {"a/02-z.md", "Z"}}},
        {"pages without a number get one; a missing destination is created; the landing page keeps its name",
         {{"index.md", "I"}, {"Notes.md", "N"}, {"Later.md", "L"}},
         "Notes.md", "new/deep", 0, "new/deep/01-Notes.md",
         {{"index.md", "I"}, {"01-Later.md", "L"}, {"new/deep/01-Notes.md", "N"}}},
        {"a sub-page moved up a level, past its own parent",
         {{"01-a.md", "A"}, {"01-a/01-x.md", "X"}, {"01-a/02-y.md", "Y"}, {"02-b.md", "B"}},
         "01-a/02-y.md", "", 0, "01-y.md",
         {{"01-y.md", "Y"}, {"02-a.md", "A"}, {"02-a/01-x.md", "X"}, {"03-b.md", "B"}}},
        {"into a sibling's children folder, which is then renamed",
         {{"01-a.md", "A"}, {"02-b.md", "B"}, {"02-b/01-k.md", "K"}},
         "01-a.md", "02-b", 9, "01-b/02-a.md",
         {{"01-b.md", "B"}, {"01-b/01-k.md", "K"}, {"01-b/02-a.md", "A"}}},
        {"pages sharing a bare name are both kept",
         {{"01-a.md", "first"}, {"a.md", "second"}, {"x/b.md", "B"}},
         "x/b.md", "", 0, "01-b.md",
         {{"01-b.md", "B"}, {"02-a.md", "first"}, {"03-a.md", "second"}}},
    };
    for (const auto& c : cases) {
        DocsProject p;
        for (const auto& [rel, text] : c.before) p.page(rel, text);
        std::string result;
        // `error_of` yields just the error text, empty on success, so the returned path is copied
        // out on the side.
        std::string err = error_of([&] {
            auto moved = move_doc(p.root(), c.src, c.dest, c.pos);
            if (moved) result = *moved;
            return moved;
        });
        EXPECT_EQ(err, "") << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        // Compares text as well as names; when two pages share the bare name "a", only the text
        // tells which of them became 02 and which 03.
        auto after = p.contents();
        EXPECT_EQ(after, c.after) << c.what;
    }
}

// The sidebar computes `destPosition` from the listed order, so the move must number in
// that order too: a drop never reorders pages the user did not touch.
TEST(Move, PositionsAndNumbersFollowTheListedOrder) {
    std::map<std::string, std::string> eleven, eleven_after;  // chapters 1-… to 11-…
    // Builds 1-a.md to 11-k.md without zero padding, so sorting by text would put 10 and 11 before
    // 2.
    for (int n = 1; n <= 11; ++n) {
        const std::string bare(1, char('a' + n - 1));
        eleven[std::to_string(n) + "-" + bare + ".md"] = bare;
        // The expected result of moving k to the front: k (11) becomes 01 and the others shift
        // down by one, a from 1 to 02 and j from 10 to 11.
        const int after = n == 11 ? 1 : n + 1;
        eleven_after[(after < 10 ? "0" : "") + std::to_string(after) + "-" + bare + ".md"] = bare;
    }
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;
        std::string src, dest;
        std::uint64_t pos;
        std::string result;
        std::map<std::string, std::string> after;
    };
    // The landing page takes up a position but no number. With index, x, y listed, position 1
    // lands right below index, and position 0 gives the same result because index stays on top; in
    // both cases y becomes 01. For "..md" the name without the suffix is ".", which would stand
    // for the folder itself, so just the page is renamed, to "03-..md".
    const Case cases[] = {
        {"dropped above the first numbered page, below the landing page",
         {{"index.md", "I"}, {"01-x.md", "X"}, {"02-y.md", "Y"}, {"02-y/01-k.md", "K"}},
         "02-y.md", "", 1, "01-y.md",
         {{"index.md", "I"}, {"01-y.md", "Y"}, {"01-y/01-k.md", "K"}, {"02-x.md", "X"}}},
        {"dropped above the landing page, which stays on top",
         {{"index.md", "I"}, {"01-x.md", "X"}, {"02-y.md", "Y"}},
         "02-y.md", "", 0, "01-y.md",
         {{"index.md", "I"}, {"01-y.md", "Y"}, {"02-x.md", "X"}}},
        {"numbers compare by value and every prefix is replaced", eleven, "11-k.md", "", 0, "01-k.md", eleven_after},
        {"prefixes of three digits are replaced",
         {{"100-x.md", "X"}, {"101-y.md", "Y"}},
         "101-y.md", "", 0, "01-y.md",
         {{"01-y.md", "Y"}, {"02-x.md", "X"}}},
        {"a landing page moved where there is none stays one",
         {{"index.md", "I"}, {"01-r.md", "R"}, {"a/01-p.md", "P"}},
         "index.md", "a", 5, "a/index.md",
         {{"01-r.md", "R"}, {"a/index.md", "I"}, {"a/01-p.md", "P"}}},
        {"a page named with dots has no children folder to carry",
         {{"01-a.md", "A"}, {"..md", "dots"}, {"02-b.md", "B"}},
         "02-b.md", "", 0, "01-b.md",
         {{"01-b.md", "B"}, {"02-a.md", "A"}, {"03-..md", "dots"}}},
    };
    for (const auto& c : cases) {
        DocsProject p;
        for (const auto& [rel, text] : c.before) p.page(rel, text);
        auto moved = move_doc(p.root(), c.src, c.dest, c.pos);
        // Stops here on failure because the next line dereferences the result.
        ASSERT_TRUE(moved.ok()) << c.what << ": " << moved.error().message;
        EXPECT_EQ(*moved, c.result) << c.what;
        EXPECT_EQ(p.contents(), c.after) << c.what;
    }
}

TEST(Move, RefusalsRenameNothing) {
    DocsProject p;
    p.page("01-a.md", "A");
    p.page("01-a/01-x.md", "X");
    p.page("notes.txt", "");
    p.t.mkdir("outside");
    fs::create_symlink(p.t / "outside", p.docs() / "out");
    // One snapshot serves all rows, since none of them may change a name.
    const auto before = p.tree();
    struct Case {
        std::string src, dest, error;
    };
    // The descendant check must hold for "01-a/new/deeper" too, although that folder does not
    // exist, and the same goes for "out/new" behind the link. The message repeats the source as it
    // was given, slashes included.
    const Case cases[] = {
        {"01-a.md", "01-a", "cannot move a page inside one of its descendants"},
        {"01-a.md", "01-a/new/deeper", "cannot move a page inside one of its descendants"},
        {"notes.txt", "", "src must be a .md file, got: notes.txt"},
        {"/x/", "", "src must be a .md file, got: /x/"},
        {"/.md", "", "src not found: /.md"},
        {"gone.md", "", "src not found: gone.md"},
        {"01-a", "", "src must be a .md file, got: 01-a"},
        {"01-a.md", "../elsewhere", "dest parent escapes docs root"},
        {"01-a.md", "out", "dest parent escapes docs root"},
        {"01-a.md", "out/new", "dest parent escapes docs root"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { return move_doc(p.root(), c.src, c.dest, 0); }), c.error) << c.src << " -> " << c.dest;
    EXPECT_EQ(p.tree(), before);
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
    // A missing destination is normally created, so a late check would leave this folder behind.
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/elsewhere"));
}

TEST(Move, AMoveThatFailsPartWayIsUndone) {
    // A folder squatting on a final page name makes a rename fail after others succeeded.
    struct Case {
        // `blocker` is made as a folder when it ends in "/", otherwise as a page whose parent
        // folder is the obstacle.
        const char* what;
        std::vector<std::string> pages;
        std::string blocker;
        std::string src, dest;
        std::string error;
    };
    // In the first row c goes to the front, so a must become 02-a.md, which is taken. In the
    // second, x leaves "sub", y takes 01 and z must become 02-z.md, also taken. In the third the
    // pages find their names free, but the children folder 02-b has to become 03-b, which exists
    // and holds a file.
    const Case cases[] = {
        {"while numbering the destination",
         {"01-a.md", "01-a/01-k.md", "02-b.md", "02-b/01-k.md", "sub/c.md"},
         "02-a.md/", "sub/c.md", "", "final rename failed: File exists (os error 17)"},
        {"while compacting the source",
         {"01-a.md", "sub/01-x.md", "sub/02-y.md", "sub/02-y/01-k.md", "sub/03-z.md"},
         "sub/02-z.md/", "sub/01-x.md", "", "final rename failed: File exists (os error 17)"},
        {"a children folder blocked",
         {"01-a.md", "02-b.md", "02-b/01-k.md", "x/c.md"},
         "03-b/keep.txt", "x/c.md", "", "final rename dir failed: File exists (os error 17)"},
    };
    for (const auto& c : cases) {
        DocsProject p;
        for (const auto& rel : c.pages) p.page(rel, "text of " + rel);
        if (c.blocker.back() == '/') p.folder(c.blocker);
        else p.page(c.blocker, "blocker");
        // Taken after the blocker is in place, because the undone move must leave that untouched
        // as well.
        const auto before = p.contents();
        const auto tree_before = p.tree();
        EXPECT_EQ(error_of([&] { return move_doc(p.root(), c.src, c.dest, 0); }), c.error) << c.what;
        EXPECT_EQ(p.tree(), tree_before) << c.what;
        EXPECT_EQ(p.contents(), before) << c.what;
        // Reported apart from the tree comparison so that a leftover intermediate name is
        // recognised as such.
        EXPECT_TRUE(with_temp_names(p.tree()).empty()) << c.what;
    }
}

// ---------------------------------------------------------------- delete

TEST(Delete, PagesWithChildrenAndFolders) {
    DocsProject p;
    p.page("guides.md", "G");
    p.page("guides/01-intro.md", "I");
    p.page("other.md", "O");
    p.page("folder/01-x.md", "X");
    // The returned list names the page first and then its children folder, marked by a trailing
    // slash.
    EXPECT_EQ(delete_doc(p.root(), "guides.md").value(), (std::vector<std::string>{"guides.md", "guides/"}));
    EXPECT_EQ(delete_doc(p.root(), "/folder/").value(), (std::vector<std::string>{"folder/"}));
    EXPECT_EQ(p.tree(), (std::set<std::string>{"other.md"}));

    // These are empty once the slashes are stripped, and "." below resolves to the same place;
    // deleting the root would take the whole documentation with it.
    for (const std::string rel : {"", "/", "//"})
        EXPECT_EQ(error_of([&] { return delete_doc(p.root(), rel); }), "cannot delete docs root") << rel;
    EXPECT_EQ(error_of([&] { return delete_doc(p.root(), "."); }), "cannot delete docs root");
    EXPECT_EQ(error_of([&] { return delete_doc(p.root(), "gone.md"); }), "path not found: " + kNoEntry);
    // An existing file outside the docs root, so the refusal below comes from the confinement
    // check and not from a missing path.
    p.t.write("keep.md", "keep");
    EXPECT_EQ(error_of([&] { return delete_doc(p.root(), "../../../keep.md"); }), "path escapes docs root");
    ::mkfifo((p.docs() / "fifo.md").c_str(), 0600);
    // The FIFO exists and lies inside the docs root, so its type is the one reason left to refuse
    // it.
    EXPECT_EQ(error_of([&] { return delete_doc(p.root(), "fifo.md"); }), "path is neither file nor directory");
    EXPECT_TRUE(fs::exists(p.t / "keep.md"));
}

// A page whose name without ".md" is "", "." or ".." has no children folder: those names
// stand for the page's own folder or the one above it, with every sibling inside.
TEST(Delete, APageNamedWithDotsTakesNoFolderWithIt) {
    // The complete tree that must survive each deletion, with pages and folders at several levels
    // so that a wrong folder removal shows wherever it strikes.
    const std::set<std::string> around = {"a/", "a/01-keep.md", "a/b/", "a/b/01-keep.md", "a/b/c/",
                                          "a/b/c/01-keep.md", "top.md"};
    // Without the suffix, "..md" is "." and "...md" is "..". The names ending in ".md.md" would
    // come down to "" and "." if the suffix were stripped twice.
    for (const std::string rel : {"a/b/c/..md", "a/b/c/...md", "a/b/c/.md.md", "a/b/c/..md.md", "..md", "...md"}) {
        DocsProject p;
        // Folder entries are skipped because writing the pages below them creates them.
        for (const auto& entry : around)
            if (entry.back() != '/') p.page(entry, entry);
        p.page(rel, "dots");
        auto removed = delete_doc(p.root(), rel);
        ASSERT_TRUE(removed.ok()) << rel << ": " << removed.error().message;
        // No second entry with a slash: no children folder was taken.
        EXPECT_EQ(*removed, std::vector<std::string>{rel});
        EXPECT_EQ(p.tree(), around) << rel;
    }
}

TEST(Delete, AChildrenFolderBehindALinkIsNotEmptied) {
    DocsProject p;
    p.t.write("outside/precious.txt", "keep me");
    p.page("page.md", "P");
    fs::create_symlink(p.t / "outside", p.docs() / "page");
    // The link is reported and removed like a children folder, but what it points to stays.
    EXPECT_EQ(delete_doc(p.root(), "page.md").value(), (std::vector<std::string>{"page.md", "page/"}));
    EXPECT_EQ(test::read_file(p.t / "outside/precious.txt"), "keep me");
    EXPECT_TRUE(p.tree().empty());
}

// ---------------------------------------------------------------- through the dispatcher

TEST(DocsStoreCommands, RegisteredAndDecodedByTheDispatcher) {
    DocsProject p;
    test::CommandTable table;
    Dispatcher& d = table.dispatcher;
    for (const char* name : {"list_docs", "read_doc", "write_doc", "reveal_path", "create_doc", "create_subpage",
                             "create_folder", "move_doc", "delete_doc", "write_asset", "list_assets", "watch_project",
                             "unwatch_project"})
        EXPECT_TRUE(d.has(name)) << name;

    const Json root = p.root();
    // Leaves out `content`. Decoding fails before the handler runs, so no empty page appears.
    auto no_content = d.call_wait("write_doc", {{"projectRoot", root}, {"relPath", "a.md"}});
    EXPECT_FALSE(no_content.ok);
    EXPECT_EQ(no_content.value, "invalid args `content` for command `write_doc`: missing field `content`");
    EXPECT_FALSE(p.exists("a.md"));
    // A position has to be a non-negative whole number. The page a.md does not exist either, so
    // the expected message also shows that arguments are decoded before the source is looked up.
    for (const Json& bad : {Json(-1), Json(1.5), Json("0")}) {
        auto r = d.call_wait("move_doc", {{"projectRoot", root}, {"srcRel", "a.md"}, {"destParentRel", ""},
                                          {"destPosition", bad}});
        EXPECT_FALSE(r.ok);
        // Just the start is compared; the rest is the decoder's own wording.
        EXPECT_EQ(r.value.get<std::string>().rfind("invalid args `destPosition` for command `move_doc`: ", 0), 0u)
            << r.value;
    }

    // From here the commands build on each other: the page is created, overwritten, listed,
    // deleted and then looked for in vain.
    auto created = d.call_wait("create_doc", {{"projectRoot", root}, {"parentRel", ""}, {"title", "Intro"}});
    ASSERT_TRUE(created.ok) << created.value;
    EXPECT_EQ(created.value, "01-intro.md");
    auto written = d.call_wait("write_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}, {"content", "# Hi\n"}});
    EXPECT_TRUE(written.ok);
    EXPECT_TRUE(written.value.is_null());
    auto listed = d.call_wait("list_docs", {{"projectRoot", root}});
    ASSERT_TRUE(listed.ok);
    // The page was created as "Intro", but the write replaced its front matter too, so the title
    // now comes from the "# Hi" heading.
    EXPECT_EQ(listed.value[0]["title"], "Hi");
    auto removed = d.call_wait("delete_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}});
    EXPECT_EQ(removed.value, Json::array({"01-intro.md"}));
    auto missing = d.call_wait("read_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "file not found: " + kNoEntry);
}

}  // namespace
}  // namespace docs
