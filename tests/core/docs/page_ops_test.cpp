#include "core/docs/page_ops.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "core/docs/asset_scope.h"
#include "core/commands.h"
#include "core/ipc/dispatch.h"
#include "support/command_table.h"
#include "support/docs_store_fixture.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using test::DocsProject;
using test::error_of;

const std::string kNoEntry = test::kENOENT;

std::set<std::string> with_temp_names(const std::set<std::string>& tree) {
    std::set<std::string> out;
    for (const auto& rel : tree)
        if (rel.find("__mv_") != std::string::npos || rel.find("__re_") != std::string::npos ||
            rel.find("__rn_") != std::string::npos || rel.find(".tmp-") != std::string::npos)
            out.insert(rel);
    return out;
}

// ---------------------------------------------------------------- read and write

TEST(ReadWriteDoc, PathsAreConfinedToTheDocsRoot) {
    DocsProject p;
    p.page("01-a.md", "A\n");
    p.t.write("outside.md", "secret\n");
    p.t.mkdir("outdir");
    fs::create_symlink(p.t / "outside.md", p.docs() / "link-out.md");
    fs::create_symlink(p.t / "outdir", p.docs() / "dir-out");
    fs::create_symlink(p.t / "outdir/new.md", p.docs() / "dangling-out.md");

    struct Case {
        std::string rel;
        std::string read_error;
        std::string write_error;
    };
    const std::string esc = "path escapes project docs root";
    const Case cases[] = {
        {"../../../outside.md", esc, esc},
        {"../docs/../../../outside.md", esc, esc},
        {(p.t / "outside.md").string(), esc, esc},  // absolute paths replace the root
        {"link-out.md", esc, esc},
        {"dir-out/x.md", "file not found: " + kNoEntry, esc},
        {"dangling-out.md", "file not found: " + kNoEntry, esc},
        {"missing.md", "file not found: " + kNoEntry, ""},
        {"no/such/folder.md", "file not found: " + kNoEntry, "parent dir not found: " + kNoEntry},
        {std::string("01-a.md\0../../outside.md", 24),
         "file not found: file name contained an unexpected NUL byte",
         "parent dir not found: file name contained an unexpected NUL byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { read_doc(p.root(), c.rel); }), c.read_error) << c.rel;
        EXPECT_EQ(error_of([&] { write_doc(p.root(), c.rel, "pwned\n"); }), c.write_error) << c.rel;
    }
    EXPECT_EQ(test::read_file(p.t / "outside.md"), "secret\n");
    EXPECT_FALSE(fs::exists(p.t / "outdir/new.md"));
    EXPECT_FALSE(fs::exists(p.t / "outdir/x.md"));
    EXPECT_EQ(error_of([&] { read_doc((p.t / "nope").string(), "01-a.md"); }), "invalid project_root: " + kNoEntry);
    p.t.mkdir("bare");
    EXPECT_EQ(error_of([&] { write_doc((p.t / "bare").string(), "a.md", ""); }),
              "missing .project/docs: " + kNoEntry);
}

TEST(ReadWriteDoc, WritesExactBytesAndKeepsModeAndLinks) {
    DocsProject p;
    const std::string text = "---\r\ntitle: \"Ünïcode\"\r\n---\r\n\r\n# Body\r\nno final newline";
    write_doc(p.root(), "new.md", text);
    EXPECT_EQ(read_doc(p.root(), "new.md"), text);

    // Permission bits survive the replace.
    p.page("mode.md", "old");
    ASSERT_EQ(::chmod((p.docs() / "mode.md").c_str(), 0640), 0);
    write_doc(p.root(), "mode.md", "new");
    struct stat st;
    ASSERT_EQ(::stat((p.docs() / "mode.md").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(p.text("mode.md"), "new");

    // A page that is a link inside the docs root: the link stays, its target changes.
    p.page("real/target.md", "old target");
    fs::create_symlink("real/target.md", p.docs() / "alias.md");
    write_doc(p.root(), "alias.md", "through the link");
    EXPECT_TRUE(fs::is_symlink(p.docs() / "alias.md"));
    EXPECT_EQ(p.text("real/target.md"), "through the link");

    EXPECT_EQ(error_of([&] { write_doc(p.root(), "real/..", "x"); }), "missing file name");
    EXPECT_EQ(error_of([&] { write_doc(p.root(), "real", "x"); }), "write failed: Is a directory (os error 21)");
    EXPECT_EQ(error_of([&] { read_doc(p.root(), "real"); }), "read failed: Is a directory (os error 21)");
    p.page("latin1.md", "caf\xE9");
    EXPECT_EQ(error_of([&] { read_doc(p.root(), "latin1.md"); }), "read failed: stream did not contain valid UTF-8");
    EXPECT_TRUE(with_temp_names(p.tree()).empty());
}

TEST(ReadWriteDoc, AWriteThatFailsPartWayLeavesTheOldPageIntact) {
    DocsProject p;
    const std::string old_text = "# Old page\n" + std::string(100, 'o');
    p.page("page.md", old_text);
    // A file size limit makes the write fail after its first bytes went out, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string err = error_of([&] { write_doc(p.root(), "page.md", std::string(64 * 1024, 'n')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(err, "write failed: File too large (os error 27)");
    EXPECT_EQ(p.text("page.md"), old_text);
    EXPECT_EQ(p.tree(), (std::set<std::string>{"page.md"}));  // no temporary file behind
}

TEST(RevealPath, StartsXdgOpenWithThePathAsOneArgument) {
    DocsProject p;
    EXPECT_EQ(error_of([] { reveal_path("/no/such"); }), "path does not exist: /no/such");

    // A stand-in xdg-open on PATH records its arguments, one per line.
    const fs::path bin = p.t.mkdir("bin");
    const fs::path log = p.t / "args.log";
    p.t.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + log.string() +
                                  ".part\nmv " + log.string() + ".part " + log.string() + "\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const fs::path odd = p.t.mkdir("folder with spaces; $(touch pwned)");
    const char* old_path = ::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
    std::string err = error_of([&] { reveal_path(odd.string()); });
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(err, "");
    for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::read_file(log), odd.string() + "\n");
    EXPECT_FALSE(fs::exists(p.t / "pwned"));
}

// ---------------------------------------------------------------- names

TEST(Names, Slugs) {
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

TEST(Names, NextOrderPrefixAndBareName) {
    DocsProject p;
    struct Case {
        std::vector<std::string> entries;
        std::string prefix;
    };
    const Case cases[] = {
        {{}, "01"},
        {{"01-intro.md", "02-setup/"}, "03"},
        {{"99-z.md"}, "100"},
        {{"+7-x.md", "index.md"}, "08"},
        {{"9-x.md", "1a-y.md", "12"}, "01"},  // not two digits then "-"
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "f" + std::to_string(n++);
        p.folder(folder);
        for (const auto& e : c.entries) {
            if (e.back() == '/') p.folder(folder + "/" + e);
            else p.page(folder + "/" + e, "");
        }
        EXPECT_EQ(next_order_prefix(p.docs() / folder), c.prefix) << folder;
    }
    EXPECT_EQ(next_order_prefix(p.docs() / "missing"), "01");
    EXPECT_EQ(bare_name("03-setup"), "setup");
    EXPECT_EQ(bare_name("100-x"), "100-x");
    EXPECT_EQ(bare_name("index"), "index");
}

// ---------------------------------------------------------------- create

TEST(Create, DocSubpageAndFolderNames) {
    DocsProject p;
    p.page("01-intro.md", "");
    p.folder("02-setup");
    EXPECT_EQ(create_doc(p.root(), "", "  Getting Started "), "03-getting-started.md");
    EXPECT_EQ(p.text("03-getting-started.md"), "---\ntitle: \"Getting Started\"\n---\n\n# Getting Started\n");

    EXPECT_EQ(create_doc(p.root(), "/02-setup/", "Say \"hi\""), "02-setup/01-say--hi.md");
    EXPECT_EQ(p.text("02-setup/01-say--hi.md"), "---\ntitle: \"Say \\\"hi\\\"\"\n---\n\n# Say \"hi\"\n");

    EXPECT_EQ(create_subpage(p.root(), " guides/03-setup.md ", "Hello, World!"), "guides/03-setup/01-hello--world.md");
    EXPECT_EQ(create_subpage(p.root(), "guides/03-setup.md", "\xC3\x9C" "ber uns"), "guides/03-setup/02-ber-uns.md");
    EXPECT_EQ(create_folder(p.root(), ".", "API Reference"), "04-api-reference");
    EXPECT_TRUE(fs::is_directory(p.docs() / "04-api-reference"));

    p.page("big/99-z.md", "");
    EXPECT_EQ(create_doc(p.root(), "big", "!!!"), "big/100-untitled.md");
    // "100-…" has no two-digit prefix, so the next page is numbered 100 again.
    EXPECT_EQ(error_of([&] { create_doc(p.root(), "big", "untitled"); }), "file already exists: 100-untitled.md");
    p.page("g/99-a.md", "");
    p.folder("g/100-api");
    EXPECT_EQ(error_of([&] { create_folder(p.root(), "g", "API"); }), "folder already exists: 100-api");

    EXPECT_EQ(error_of([&] { create_subpage(p.root(), " /.md/ ", "x"); }),
              "parent_doc_rel is empty — use create_doc for top-level pages");
    EXPECT_EQ(error_of([&] { create_doc(p.root(), "nope", "x"); }), "parent dir not found: " + kNoEntry);
}

TEST(Create, NothingIsCreatedOutsideTheDocsRoot) {
    DocsProject p;
    p.t.mkdir("outside");
    fs::create_symlink(p.t / "outside", p.docs() / "out");
    const std::string esc = "parent escapes docs root";
    const std::pair<std::string, std::string> parents[] = {
        {"../", esc},
        {"../../../outside", esc},
        {"out", esc},
        {"../../..//outside/", esc},
        // A leading "/" is stripped, so an absolute path names a folder below the docs root.
        {(p.t / "outside").string(), "parent dir not found: " + kNoEntry},
    };
    for (const auto& [rel, error] : parents) {
        EXPECT_EQ(error_of([&] { create_doc(p.root(), rel, "x"); }), error) << rel;
        EXPECT_EQ(error_of([&] { create_folder(p.root(), rel, "x"); }), error) << rel;
    }
    for (const std::string rel : {"../x.md", "../../../outside/x.md", "out/x.md", "out/new/deeper.md",
                                  "a/../../x.md", "a/../../../../outside/x.md"}) {
        EXPECT_EQ(error_of([&] { create_subpage(p.root(), rel, "x"); }), esc) << rel;
    }
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
    EXPECT_EQ(p.tree(), (std::set<std::string>{"out"}));
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/x"));
}

// ---------------------------------------------------------------- move

TEST(Move, RenumbersWithChildrenFoldersFollowingTheirPages) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;  // page -> text ("" entries ending in / are folders)
        std::string src, dest;
        std::uint64_t pos;
        std::string result;
        std::map<std::string, std::string> after;
    };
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
        {"pages without a number get one; a missing destination is created",
         {{"index.md", "I"}, {"Notes.md", "N"}},
         "Notes.md", "new/deep", 0, "new/deep/01-Notes.md",
         {{"01-index.md", "I"}, {"new/deep/01-Notes.md", "N"}}},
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
        std::string err = error_of([&] { result = move_doc(p.root(), c.src, c.dest, c.pos); });
        EXPECT_EQ(err, "") << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        auto after = p.contents();
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST(Move, RefusalsRenameNothing) {
    DocsProject p;
    p.page("01-a.md", "A");
    p.page("01-a/01-x.md", "X");
    p.page("notes.txt", "");
    p.t.mkdir("outside");
    fs::create_symlink(p.t / "outside", p.docs() / "out");
    const auto before = p.tree();
    struct Case {
        std::string src, dest, error;
    };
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
        EXPECT_EQ(error_of([&] { move_doc(p.root(), c.src, c.dest, 0); }), c.error) << c.src << " -> " << c.dest;
    EXPECT_EQ(p.tree(), before);
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/elsewhere"));
}

TEST(Move, AMoveThatFailsPartWayIsUndone) {
    // A folder squatting on a final page name makes a rename fail after others succeeded.
    struct Case {
        const char* what;
        std::vector<std::string> pages;
        std::string blocker;
        std::string src, dest;
        std::string error;
    };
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
        const auto before = p.contents();
        const auto tree_before = p.tree();
        EXPECT_EQ(error_of([&] { move_doc(p.root(), c.src, c.dest, 0); }), c.error) << c.what;
        EXPECT_EQ(p.tree(), tree_before) << c.what;
        EXPECT_EQ(p.contents(), before) << c.what;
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
    EXPECT_EQ(delete_doc(p.root(), "guides.md"), (std::vector<std::string>{"guides.md", "guides/"}));
    EXPECT_EQ(delete_doc(p.root(), "/folder/"), (std::vector<std::string>{"folder/"}));
    EXPECT_EQ(p.tree(), (std::set<std::string>{"other.md"}));

    for (const std::string rel : {"", "/", "//"})
        EXPECT_EQ(error_of([&] { delete_doc(p.root(), rel); }), "cannot delete docs root") << rel;
    EXPECT_EQ(error_of([&] { delete_doc(p.root(), "."); }), "cannot delete docs root");
    EXPECT_EQ(error_of([&] { delete_doc(p.root(), "gone.md"); }), "path not found: " + kNoEntry);
    p.t.write("keep.md", "keep");
    EXPECT_EQ(error_of([&] { delete_doc(p.root(), "../../../keep.md"); }), "path escapes docs root");
    ::mkfifo((p.docs() / "fifo.md").c_str(), 0600);
    EXPECT_EQ(error_of([&] { delete_doc(p.root(), "fifo.md"); }), "path is neither file nor directory");
    EXPECT_TRUE(fs::exists(p.t / "keep.md"));
}

TEST(Delete, AChildrenFolderBehindALinkIsNotEmptied) {
    DocsProject p;
    p.t.write("outside/precious.txt", "keep me");
    p.page("page.md", "P");
    fs::create_symlink(p.t / "outside", p.docs() / "page");
    EXPECT_EQ(delete_doc(p.root(), "page.md"), (std::vector<std::string>{"page.md", "page/"}));
    EXPECT_EQ(test::read_file(p.t / "outside/precious.txt"), "keep me");
    EXPECT_TRUE(p.tree().empty());
}

// ---------------------------------------------------------------- assets

TEST(Assets, StrictBase64) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", std::string()},
        {"aGVsbG8=", std::string("hello")},
        {"QQ==", std::string("A")},
        {"AAECAw==", std::string("\0\1\2\3", 4)},
        {"+/+/", std::string("\xFB\xFF\xBF")},
        {"aGVsbG8", std::nullopt},    // missing padding
        {"QQ=", std::nullopt},        // short padding
        {"QQ===", std::nullopt},      // long padding
        {"aGVsbG9=", std::nullopt},   // non-zero trailing bits
        {"QR==", std::nullopt},       // non-zero trailing bits
        {"QQ==QQ==", std::nullopt},   // padding inside
        {"aGV sbG8=", std::nullopt},  // space
        {"-_8=", std::nullopt},       // URL-safe alphabet
        {"Q", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(decode_base64(c.text, error), c.bytes) << c.text;
        EXPECT_EQ(error.empty(), c.bytes.has_value()) << c.text << ": " << error;
    }
}

TEST(Assets, WriteUnderASafeNameInsideAssets) {
    DocsProject p;
    const std::pair<std::string, std::string> cases[] = {
        {"My Photo (1).PNG", "My_Photo__1_.PNG"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"", "untitled"},
        {"\xC3\xBC" "ber.png", "_ber.png"},
        {"a/b\\c:d", "a_b_c_d"},
    };
    for (const auto& [filename, safe] : cases) {
        std::string rel = write_asset(p.root(), filename, "aGVsbG8=");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rel, m, std::regex("_assets/([0-9]{13,})-(.*)"))) << rel;
        EXPECT_EQ(m[2].str(), safe) << filename;
        EXPECT_EQ(p.text(rel), "hello");
    }
    EXPECT_EQ(list_assets(p.root()).size(), std::size(cases));
    EXPECT_FALSE(fs::exists(p.t / "proj/.project/etc"));
    EXPECT_FALSE(fs::exists(p.t / "etc"));
}

TEST(Assets, FailuresWriteNothing) {
    DocsProject p;
    EXPECT_EQ(error_of([&] { write_asset(p.root(), "x.png", "aGVsbG8"); }), "invalid base64: Invalid padding");
    EXPECT_EQ(error_of([&] { write_asset(p.root(), "x.png", "aGVsbG9="); }),
              "invalid base64: Invalid last symbol 57, offset 6.");
    EXPECT_FALSE(fs::exists(p.docs() / "_assets"));

    p.t.mkdir("outside");
    fs::create_symlink(p.t / "outside", p.docs() / "_assets");
    EXPECT_EQ(error_of([&] { write_asset(p.root(), "x.png", "aGVsbG8="); }), "assets path escapes docs root");
    EXPECT_TRUE(fs::is_empty(p.t / "outside"));
}

TEST(Assets, ListOnlyRegularFilesInByteOrder) {
    DocsProject p;
    EXPECT_TRUE(list_assets(p.root()).empty());
    p.page("_assets/b.png", "");
    p.page("_assets/A.png", "");
    p.page("_assets/1718454896123-z.png", "");
    p.folder("_assets/sub");
    p.page("_assets/sub/inner.png", "");
    fs::create_symlink(p.docs() / "_assets/b.png", p.docs() / "_assets/link.png");
    EXPECT_EQ(list_assets(p.root()),
              (std::vector<std::string>{"_assets/1718454896123-z.png", "_assets/A.png", "_assets/b.png"}));
    EXPECT_EQ(error_of([&] { list_assets((p.t / "nope").string()); }), "invalid project_root: " + kNoEntry);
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
    auto no_content = d.call_wait("write_doc", {{"projectRoot", root}, {"relPath", "a.md"}});
    EXPECT_FALSE(no_content.ok);
    EXPECT_EQ(no_content.value, "invalid args `content` for command `write_doc`: missing field `content`");
    EXPECT_FALSE(p.exists("a.md"));
    for (const Json& bad : {Json(-1), Json(1.5), Json("0")}) {
        auto r = d.call_wait("move_doc", {{"projectRoot", root}, {"srcRel", "a.md"}, {"destParentRel", ""},
                                          {"destPosition", bad}});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.value.get<std::string>().rfind("invalid args `destPosition` for command `move_doc`: ", 0), 0u)
            << r.value;
    }

    auto created = d.call_wait("create_doc", {{"projectRoot", root}, {"parentRel", ""}, {"title", "Intro"}});
    ASSERT_TRUE(created.ok) << created.value;
    EXPECT_EQ(created.value, "01-intro.md");
    auto written = d.call_wait("write_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}, {"content", "# Hi\n"}});
    EXPECT_TRUE(written.ok);
    EXPECT_TRUE(written.value.is_null());
    auto listed = d.call_wait("list_docs", {{"projectRoot", root}});
    ASSERT_TRUE(listed.ok);
    EXPECT_EQ(listed.value[0]["title"], "Hi");
    auto removed = d.call_wait("delete_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}});
    EXPECT_EQ(removed.value, Json::array({"01-intro.md"}));
    auto missing = d.call_wait("read_doc", {{"projectRoot", root}, {"relPath", "01-intro.md"}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "file not found: " + kNoEntry);
}

}  // namespace
}  // namespace docs
